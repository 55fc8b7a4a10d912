// Baud rates of a serial port: the standard rates termios names, and on Linux any other rate
// (MIDI's own 31250) through the kernel's free rate setting. Main thread.
#pragma once

namespace SerialPortRate {

// The termios constant (speed_t) of a standard rate; 0 when the rate has none.
unsigned int StandardConstant(int rate);

// Gives the open port the rate with the kernel's free rate setting, the other settings
// unchanged; false when the system cannot.
bool SetFreeRate(int descriptor, int rate);

// The port's output rate as the kernel's free rate setting reports it; -1 when unknown.
int GetFreeRate(int descriptor);

} // namespace SerialPortRate
