/*
 * Builds and dismantles the surroundings of a web-hook test: a database file in a fresh directory,
 * a host session on it with the module attached, and a fake service to call. SetUp has to finish
 * first, because the seeding helpers write through the host session it opens. Rows reads through a
 * session of its own, so what a test seeds is committed before it is queried or used by the
 * connection under test.
 */
#include "webhooks_fixture.h"

#include "module_fixture.h"

#include "database/database.h"
#include "module/U_Modulo.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "test_support.h"

#include <QDir>

namespace korvel::test {

void WebhookFixture::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain a slash, as in "IsJudgedByItsJsonMembers/0"; the
    // underscore keeps the name a single directory.
    path = QDir(freshTempDir(QStringLiteral("webhooks_") + QString::fromUtf8(info->name()).replace('/', '_'))).filePath("korvel.db");
    database = korvel::database::openDatabase(path, false).database;
    handle = korvel_ora_open(path.toUtf8().constData(), nullptr);
    ASSERT_NE(handle, nullptr) << korvel_ora_last_error();
    session = oracle::sessionFromHandle(handle);
    U_Modulo::InicializaModulo();
    const std::pair<const char*, QString> params[] = {
        {"*BDE*SERVER NAME", ServerName()}, {"*BDE*USER NAME", "KORVEL"}, {"*BDE*PASSWORD", "host-secret"}, {"*BDE*DEFAULT COMPANY", "1"}};
    // Numbers the parameter rows 1 to 4 in n_value, following the array.
    double n = 1;
    for (const auto& p : params)
        session->execute("insert into korvel.korvel_session (name, c_value, n_value) values (:n, :v, :o)",
                         {{"n", QString::fromUtf8(p.first)}, {"v", p.second}, {"o", n++}});
    session->commit();
    U_Modulo::DBSync(handle);
    service = std::make_unique<FakeService>();
}

void WebhookFixture::TearDown()
{
    // Undoes SetUp in reverse, with the handle closed before the database is released. The session
    // was obtained from the handle, so its pointer is cleared and not deleted.
    service.reset();
    U_Modulo::LibExit();
    U_Modulo::FinalizaModulo();
    korvel_ora_close(handle);
    handle = nullptr;
    session = nullptr;
    database.reset();
}

void WebhookFixture::SeedConsole(const QString& url, const QString& nomeApi, const QString& nomeRecurso)
{
    // The blanks around user and password are deliberate: a request carries the right credentials
    // after trimming alone. A null url becomes a null column, not an empty text.
    Insert("KORVEL_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 7}, {"NOME", nomeApi},
                                        {"URL", url.isNull() ? korvel::Variant() : korvel::Variant(url)},
                                        {"USUARIO", "  " + kUsuarioApi + " "}, {"SENHA", kSenhaApi + "  "}});
    Insert("KORVEL_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", 70}, {"ID_INTEGRACAO_API", 7},
                                            {"NOME_RECURSO", nomeRecurso}, {"STORED_PROCEDURE", kServico},
                                            {"PONTEIRO_INTEGRACAO", "01/01/2026 00:00:00"}, {"ULTIMA_MENSAGEM", "nenhuma"}});
    session->commit();
}

void WebhookFixture::Insert(const QString& table, const std::vector<std::pair<QString, korvel::Variant>>& row)
{
    // Leaves the commit to the caller, so several rows can go in as one transaction.
    korvel::database::insertRow(*session, table, row);
}

std::vector<std::vector<QString>> WebhookFixture::Rows(const QString& sql)
{
    auto reader = database->openSession();
    return korvel::test::RowsOf(*reader, sql);
}

int WebhookFixture::LogCount()
{
    return Rows("select count(*) from korvel_mat.integracao_log")[0][0].toInt();
}

} // namespace korvel::test
