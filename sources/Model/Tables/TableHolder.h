// The store of the 128 tables with their in-use flags: the section "TABLES" of the save
// file. A singleton that outlives projects; the project close resets it. Read by the table
// players and edited by the views under the mixing lock.
#pragma once

#include "Foundation/T_Singleton.h"
#include "Model/Persistency/Persistent.h"
#include "Model/Tables/Table.h"

constexpr int TABLE_COUNT = 128;
// What the allocators answer when no table is available (the phrase and table views test
// for this value).
constexpr unsigned short NO_MORE_TABLE = 0x8A;

class TableHolder : public T_Singleton<TableHolder>, public Persistent {
public:
  // The table's storage; number 0-127.
  Table& GetTableData(int number) { return tables_[number]; }

  // Every table empty and no flag set.
  void Reset();
  // The lowest table that is neither in use nor holding data, now marked in use.
  unsigned short GetNext();
  // A fresh table as GetNext finds it, holding a copy of table number.
  unsigned short Clone(int number);
  void SetUsed(int number);
  // Gives a table back the flag it had (the journal taking back an action).
  void RestoreUsed(int number, bool used) {
    if (number >= 0 && number < TABLE_COUNT) {
      used_[number] = used;
    }
  }
  bool IsUsed(int number) const { return used_[number]; }

protected:
  void SaveContent(tinyxml2::XMLElement* element) override;
  void RestoreContent(tinyxml2::XMLElement* element) override;

private:
  friend class T_Singleton<TableHolder>;
  TableHolder();

  Table tables_[TABLE_COUNT];
  bool used_[TABLE_COUNT];
};
