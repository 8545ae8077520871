#pragma once
// The raw side of the INSERT benchmarks: `rows` rows of ITEM_VALOR through one prepared INSERT
// in one transaction on a bare SQLite connection, as the engine's rows are written.
#include <sqlite3.h>

inline void rawInsertItemValor(sqlite3* h, int rows)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO ITEM_VALOR VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    for (int i = 1; i <= rows; ++i) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_double(st, 2, i / 100.0);
        sqlite3_bind_int(st, 3, i % 7);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}
