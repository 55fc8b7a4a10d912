/*
 * Hands out tables from a fixed pool and saves those that hold data. A table is free only when its
 * flag is clear and its contents are empty, so data without a flag is not handed out. The flags
 * are not saved: restoring derives them from the contents, and the song adds the tables that its
 * phrases name.
 */
#include "Model/Tables/TableHolder.h"
#include "Model/Section.h"

#include "Model/PackedArrays.h"
#include "Model/Persistency/PersistencyService.h"
#include "System/Console/Trace.h"

#include <cstdio>
#include <cstring>
#include <tinyxml2.h>

TableHolder::TableHolder() : Persistent(SectionName("TABLES")) { Reset(); }

void TableHolder::Reset() {
  for (int i = 0; i < TABLE_COUNT; i++) {
    tables_[i].Reset();
    used_[i] = false;
  }
}

unsigned short TableHolder::GetNext() {
  for (int i = 0; i < TABLE_COUNT; i++) {
    if (!used_[i] && tables_[i].IsEmpty()) {
      // Marked at once, so a second call gives a different table even while this one is still
      // empty.
      used_[i] = true;
      return static_cast<unsigned short>(i);
    }
  }
  // 0x8A is 138, past the last table 127, so it cannot be mistaken for a table number and SetUsed
  // ignores it.
  return NO_MORE_TABLE;
}

unsigned short TableHolder::Clone(int number) {
  unsigned short next = GetNext();
  // With a source number outside the store, the new table is still claimed and returned, but stays
  // empty.
  if (next != NO_MORE_TABLE && number >= 0 && number < TABLE_COUNT) {
    tables_[next].CopyFrom(tables_[number]);
  }
  return next;
}

void TableHolder::SetUsed(int number) {
  if (number >= 0 && number < TABLE_COUNT) {
    used_[number] = true;
  }
}

void TableHolder::SaveContent(tinyxml2::XMLElement* element) {
  tinyxml2::XMLDocument* document = element->GetDocument();
  for (int i = 0; i < TABLE_COUNT; i++) {
    Table& table = tables_[i];
    // An empty table is not written even when it is flagged, so its flag does not survive a save
    // through this section.
    if (table.IsEmpty()) {
      continue;
    }
    tinyxml2::XMLElement* node = document->NewElement("TABLE");
    element->InsertEndChild(node);
    // Two hexadecimal digits and the terminating zero: the highest table, 127, is written as "7F".
    char id[3];
    std::snprintf(id, sizeof(id), "%02X", i);
    node->SetAttribute("ID", id);
    PackedArrays::Save32(node, "CMD1", table.cmd1, TABLE_STEPS);
    PackedArrays::Save16(node, "PARAM1", table.param1, TABLE_STEPS);
    PackedArrays::Save32(node, "CMD2", table.cmd2, TABLE_STEPS);
    PackedArrays::Save16(node, "PARAM2", table.param2, TABLE_STEPS);
    PackedArrays::Save32(node, "CMD3", table.cmd3, TABLE_STEPS);
    PackedArrays::Save16(node, "PARAM3", table.param3, TABLE_STEPS);
  }
}

// Tables that the section does not list keep their contents and flags, so loading into a clean
// store relies on an earlier Reset.
void TableHolder::RestoreContent(tinyxml2::XMLElement* element) {
  for (tinyxml2::XMLElement* node = element->FirstChildElement("TABLE"); node != nullptr;
       node = node->NextSiblingElement("TABLE")) {
    int id = ReadHexId(node->Attribute("ID"));
    if (id < 0 || id >= TABLE_COUNT) {
      // The store has 128 tables; anything else cannot be one of them.
      Trace::Error("Ignoring table with ID %s", node->Attribute("ID") != nullptr
                                                    ? node->Attribute("ID")
                                                    : "(none)");
      continue;
    }
    Table& table = tables_[id];
    // Columns are matched by the names SaveContent writes; a column without an element keeps its
    // previous rows.
    for (tinyxml2::XMLElement* child = node->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      const char* name = child->Name();
      if (std::strcmp(name, "CMD1") == 0) {
        PackedArrays::Restore32(child, table.cmd1, TABLE_STEPS);
      } else if (std::strcmp(name, "PARAM1") == 0) {
        PackedArrays::Restore16(child, table.param1, TABLE_STEPS);
      } else if (std::strcmp(name, "CMD2") == 0) {
        PackedArrays::Restore32(child, table.cmd2, TABLE_STEPS);
      } else if (std::strcmp(name, "PARAM2") == 0) {
        PackedArrays::Restore16(child, table.param2, TABLE_STEPS);
      } else if (std::strcmp(name, "CMD3") == 0) {
        PackedArrays::Restore32(child, table.cmd3, TABLE_STEPS);
      } else if (std::strcmp(name, "PARAM3") == 0) {
        PackedArrays::Restore16(child, table.param3, TABLE_STEPS);
      }
    }
    // Judged after the columns are read, so a listed table with only empty rows becomes free
    // again.
    used_[id] = !table.IsEmpty();
  }
}
