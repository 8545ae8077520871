/*
 * Sets up the session, tables and bound query that database UI tests start from. One raw session
 * serves both sides: the form components reach it through the adopted handle, while the helpers
 * run SQL on it directly. The constructor leaves the query closed, so a test opens it when its
 * scene is ready.
 */
#pragma once
// A fresh in-memory engine database adopted by the connection "Data_Base", with a small invoice
// table and a query over it as a browse form holds it (cached updates, an update object).
#include "ui_test_support.h"

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

namespace korvel::test {

class DbUiTest : public UiTest {
protected:
    // Must stay declared before the session pointer below, which is initialised from it.
    korvel_ora_session* handle = korvel_ora_open(":memory:", nullptr);
    oracle::Session* host = oracle::sessionFromHandle(handle);
    TDatabase db;
    TQuery Q_Nota{nullptr};
    TUpdateSQL Upd_Nota{nullptr};
    TDataSource DS_Nota{nullptr};

    DbUiTest()
    {
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.SetHandle(handle);
        run("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY,"
            " NOTA_ENTRADA NUMBER(10), SERIE VARCHAR2(5), DATA_EMISSAO DATE, VALOR_TOTAL NUMBER(15,2),"
            " SITUACAO VARCHAR2(1), IMPORTADA NUMBER(1), CODIGO_EMPRESA NUMBER(4), OBSERVACOES VARCHAR2(200))");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 100, '1', TO_DATE('10/01/2024','DD/MM/YYYY'), 150.5, 'A', 1, 1, 'Entrega parcial')");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 101, '1', TO_DATE('11/01/2024','DD/MM/YYYY'), 20, 'F', 0, 2, NULL)");
        // The row of Nulls: date, value and import mark are empty, and its number 7 is the lowest
        // although its key is last.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (3, 7, 'U', NULL, NULL, 'D', NULL, 1, NULL)");
        run("CREATE TABLE KORVEL_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(4) PRIMARY KEY, NOME VARCHAR2(60))");
        run("INSERT INTO KORVEL_FIS.EMPRESA VALUES (1, 'Frigorífico Matriz')");
        run("INSERT INTO KORVEL_FIS.EMPRESA VALUES (2, 'Filial Oeste')");
        host->commit();
        Q_Nota.setObjectName(QStringLiteral("Q_Nota_Entrada"));
        Q_Nota.SetDatabaseName(QStringLiteral("Data_Base"));
        // Ordering by key makes record number equal key, 1 to 3.
        Q_Nota.SQL().Add(QStringLiteral("SELECT N.* FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota.SetCachedUpdates(true);
        Upd_Nota.ModifySQL().Add(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = :NOTA_ENTRADA, SERIE = :SERIE,"));
        Upd_Nota.ModifySQL().Add(QStringLiteral(" VALOR_TOTAL = :VALOR_TOTAL, SITUACAO = :SITUACAO, IMPORTADA = :IMPORTADA"));
        // Matches the key as it was before the edit; company, date and remarks are not in the SET
        // list, so edits to them are not written.
        Upd_Nota.ModifySQL().Add(QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota.SetUpdateObject(&Upd_Nota);
        DS_Nota.SetDataSet(&Q_Nota);
    }
    ~DbUiTest() override
    {
        // Users are detached before the session they depend on is closed.
        DS_Nota.SetDataSet(nullptr);
        Q_Nota.Close();
        db.SetHandle(nullptr);
        korvel_ora_close(handle);
    }
    void run(const QString& sql) { host->execute(sql); }
    QString stored(const QString& sql)
    {
        auto st = host->prepare(sql);
        st->execute();
        return st->next() ? (st->value(0).IsNull() ? QStringLiteral("<null>") : st->value(0).AsString()) : QStringLiteral("<none>");
    }
    // Reads the current record, including edits not yet applied to the table.
    QString field(const char* name) { return Q_Nota.FieldByName(QString::fromLatin1(name))->AsString(); }
};

} // namespace korvel::test
