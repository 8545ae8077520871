// A small host: loads the built module with dlopen, resolves its entry points by name and attaches
// it to a session of its own, as the enterprise system does.
#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"

#include <QDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

struct Exports {
    void* lib = nullptr;
    void (*DBSync)(void*, void*, void*) = nullptr;
    void (*Ex_F_Nota_Entrada_Novo)(void*, bool) = nullptr;
    void (*LibExit)() = nullptr;
};

TEST(ModuleLibrary, HostLoadsAttachesAndUnloads)
{
    const QString path = QDir(korvel::test::freshTempDir("dlopen")).filePath("korvel.db");
    auto db = oracle::Database::open(path);
    korvel::database::registerStandIns(*db);
    korvel::database::createSchema(*db->openSession());
    korvel_ora_session* host = korvel_ora_open(path.toUtf8().constData(), "KORVEL");
    ASSERT_NE(host, nullptr) << korvel_ora_last_error();
    oracle::Session* hs = oracle::sessionFromHandle(host);
    hs->execute("insert into korvel.korvel_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
    hs->execute("insert into korvel.korvel_session (name, c_value, n_value) values ('*BDE*USER NAME', 'u1', 2)");
    hs->commit();

    Exports m;
    m.lib = dlopen(KORVEL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m.lib, nullptr) << dlerror();
    m.DBSync = reinterpret_cast<decltype(m.DBSync)>(dlsym(m.lib, "DBSync"));
    m.Ex_F_Nota_Entrada_Novo = reinterpret_cast<decltype(m.Ex_F_Nota_Entrada_Novo)>(dlsym(m.lib, "Ex_F_Nota_Entrada_Novo"));
    m.LibExit = reinterpret_cast<decltype(m.LibExit)>(dlsym(m.lib, "LibExit"));
    ASSERT_TRUE(m.DBSync && m.Ex_F_Nota_Entrada_Novo && m.LibExit);
    // Nothing but the entry points is exported under a C name.
    EXPECT_EQ(dlsym(m.lib, "InicializaModulo"), nullptr);

    m.DBSync(nullptr, host, nullptr);
    EXPECT_EQ(hs->selectValue("select count(*) from korvel.korvel_session").AsInteger(), 0);
    // A pointer that is no session of this engine reaches the host as an exception.
    int notASession = 0;
    EXPECT_THROW(m.DBSync(nullptr, &notASession, nullptr), std::exception);

    m.LibExit();
    EXPECT_EQ(dlclose(m.lib), 0);
    korvel_ora_close(host);
}

} // namespace
