/*
 * Keeps settings as a two-level tree in one keyed SQLite table: a section is a row whose PerentID
 * is 0, and a setting is a row whose PerentID is its section's ID. Reads and writes each open
 * their own connection, find the section's ID first, then work on the setting under it. The table
 * has to exist before a write can succeed, so InitConfigTable comes first.
 */
#include "foundation/storage/ConfigStore.h"

#include "foundation/storage/Database.h"
#include "foundation/util/TextConversions.h"

namespace {
// Names and values go into the statements as SQL literals: a quote is doubled so that no text
// can end its literal early.
CString Literal(CString text) {
  EscapeSqlLiteral(text, false);
  return text;
}

// The key is set right after opening and before any statement, because the first page read already
// needs it.
void OpenKeyed(SQLite::CADODatabase& db) {
  db.Open(ConfigDatabasePath(), L"");
  db.SetKey(ApplicationDatabaseKey());
}

// Returns 0 when no live section matches; 0 is free for this because row IDs start at 1.
int SectionId(SQLite::CADODatabase& db, const CString& section) {
  CString sql;
  sql.Format(L"Select ID From Config Where Deleted = 0 And PerentID = 0 And KeyName = '%s'", Literal(section));
  SQLite::CADORecordSet rows;
  rows = db.Query(sql);
  int id = 0;
  if (!rows.IsEof()) rows.GetIntField(0, id, 0);
  return id;
}
}  // namespace

// Existing databases are enciphered under this text, so changing it makes them unreadable.
const wchar_t* ApplicationDatabaseKey() {
  return L"Kalyra#Settings!v1:4f7d2c9e-Portrait&Makeup/Studio*2026~QzW8rT5yUx3Lm0";
}

CString ConfigDatabasePath() { return GetAppDirectory() + L"\\Orlenza.db"; }

bool ReadConfigValue(CString section, CString key, CString& value, CString defaultValue) {
  SQLite::CADODatabase db;
  OpenKeyed(db);
  if (!db.TableExists(L"Config")) {
    db.Close();
    return false;
  }
  bool found = false;
  try {
    const int sectionId = SectionId(db, section);
    if (sectionId != 0) {
      CString sql;
      sql.Format(L"Select KeyValue From Config Where Deleted = 0 And PerentID = %d And KeyName = '%s'", sectionId,
                 Literal(key));
      SQLite::CADORecordSet rows;
      rows = db.Query(sql);
      if (!rows.IsEof()) {
        rows.GetStringFieldByName(L"KeyValue", value, L"");
        found = true;
      }
    }
  } catch (const SQLite::CADOException&) {
  }
  db.Close();
  // The default also replaces a stored empty text; the result is still true then, since the row
  // was found.
  if (value.IsEmpty()) value = defaultValue;
  return found;
}

bool WriteConfigValue(CString section, CString key, CString value) {
  SQLite::CADODatabase db;
  OpenKeyed(db);
  bool stored = false;
  try {
    // Seeds an empty table with row 1, because Max(ID) over no rows is NULL and the later
    // Max(ID)+1 would be NULL too.
    db.Execute(
        L"Insert Into Config (ID,PerentID,KeyName,KeyValue,AddDate,ShopID,Deleted) select "
        L"1,0,'ShopInfo','',datetime('now','localtime'),1,0 where  not exists (select ID from  Config) ;");
    const int sectionId = SectionId(db, section);
    CString sql;
    if (sectionId == 0) {
      sql.Format(
          L"Insert Into Config (ID,PerentID,KeyName,KeyValue,AddDate,Deleted) Values ((Select Max(ID) FROM Config "
          L")+1,0,'%s','',datetime('now','localtime'),0);",
          Literal(section));
      db.Execute(sql);
      // Relies on the section row just inserted having the highest ID: if that is 3, this row gets
      // ID 4 and PerentID 3.
      sql.Format(
          L"Insert Into Config (ID,PerentID,KeyName,KeyValue,AddDate,Deleted) Values ((Select Max(ID) FROM Config "
          L")+1,(Select Max(ID) FROM Config ),'%s','%s',datetime('now','localtime'),0);",
          Literal(key), Literal(value));
      db.Execute(sql);
    } else {
      sql.Format(L"Select ID From Config Where Deleted = 0 And PerentID = %d And KeyName = '%s'", sectionId,
                 Literal(key));
      SQLite::CADORecordSet rows;
      rows = db.Query(sql);
      int keyId = 0;
      const bool exists = !rows.IsEof();
      if (exists) rows.GetIntField(0, keyId, 0);
      // Ends the select before the same table is written; exists and keyId are taken beforehand
      // for that reason.
      rows.Finalize();
      if (!exists) {
        sql.Format(
            L"Insert Into Config (ID,PerentID,KeyName,KeyValue,AddDate,Deleted) Values ((Select Max(ID) FROM "
            L"Config )+1,%d,'%s','%s',datetime('now','localtime'),0);",
            sectionId, Literal(key), Literal(value));
      } else {
        sql.Format(L"Update Config Set KeyValue = '%s' Where ID = %d And Deleted = 0;", Literal(value), keyId);
      }
      db.Execute(sql);
    }
    stored = true;
  } catch (const SQLite::CADOException&) {
  }
  db.Close();
  return stored;
}

// On an existing table the creation does nothing, but the three values are written again.
void InitConfigTable() {
  SQLite::CADODatabase db;
  OpenKeyed(db);
  try {
    db.Execute(
        L"Create  Table IF NOT EXISTS Config ([ID] int primary key,[PerentID] int,\t\t\t\t  [KeyName] "
        L"varchar(255),[KeyValue] varchar(255),[Description] varchar(255),[AddDate] INTEGER,[ShopID] int,[Deleted] "
        L"int);");
    WriteConfigValue(L"ShopInfo", L"bInit", L"1");
    WriteConfigValue(L"Language", L"Type", L"0");
    WriteConfigValue(L"ShopInfo", L"sSoftLocalVer", L"1.0");
  } catch (const SQLite::CADOException&) {
  }
  db.Close();
}
