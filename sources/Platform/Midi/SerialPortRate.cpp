// The standard serial port rates; see the header for threads.
#include "Platform/Midi/SerialPortRate.h"

#include <termios.h>

namespace {

struct Rate {
  int rate;
  speed_t constant;
};

// A termios constant need not equal the number in its name, hence the pairs; a system whose
// termios.h lacks one of these names cannot compile the table.
constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},        {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},        {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},      {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},  {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}};

} // namespace

// Looks for an exact match, with no rounding to a neighbour: 115200 gives B115200, while 31250
// passes every entry and gives 0.
unsigned int SerialPortRate::StandardConstant(int rate) {
  for (const Rate& entry : kRates) {
    if (entry.rate == rate) {
      return entry.constant;
    }
  }
  return 0;
}
