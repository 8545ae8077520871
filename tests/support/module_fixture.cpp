#include "module_fixture.h"

#include "database/database.h"
#include "module/U_Modulo.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

namespace korvel::test {

void ModuleFixture::SetUp()
{
    auto fresh = korvel::database::createFreshDatabase(freshOptions);
    database = fresh.database;
    handle = oracle::handleForSession(std::move(fresh.session));
    session = oracle::sessionFromHandle(handle);
    U_Modulo::InicializaModulo();
}

void ModuleFixture::TearDown()
{
    U_Modulo::LibExit();
    U_Modulo::FinalizaModulo();
    korvel_ora_close(handle);
    handle = nullptr;
    session = nullptr;
}

void ModuleFixture::WriteSessionRow(const QString& name, const QString& value, double nValue)
{
    session->execute(QStringLiteral("insert into korvel.korvel_session (name, c_value, n_value) values (:n, :v, :o)"),
                     {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}, {QStringLiteral("o"), nValue}});
}

void ModuleFixture::Attach()
{
    U_Modulo::DBSync(handle);
}

std::vector<std::vector<QString>> RowsOf(oracle::Session& session, const QString& sql)
{
    std::vector<std::vector<QString>> rows;
    auto st = session.prepare(sql);
    st->execute();
    while (st->next()) {
        std::vector<QString> row;
        for (int i = 0; i < st->columnCount(); ++i)
            row.push_back(st->value(i).AsString());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::vector<QString>> ModuleFixture::Rows(const QString& sql) { return RowsOf(*session, sql); }

} // namespace korvel::test
