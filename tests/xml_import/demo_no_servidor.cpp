// On the test server the demo database the import cases copy is loaded before the first of them,
// so that no case pays for the load.
#include "../invoices/browse_fixture.h"

namespace {

// The options every import fixture's demo database takes (the invoice list's day).
class DemoNoServidor : public ::testing::Environment {
public:
    void SetUp() override
    {
        korvel::database::FreshDatabaseOptions o;
        o.demo = true;
        o.sysdate = korvel::test::kHoje + 0.4;
        try {
            korvel::test::ModuleFixture::PrepareServer(o);
        } catch (const std::exception& e) {
            // Each case then fails in its own set-up, saying the same.
            ADD_FAILURE() << e.what();
        }
    }
};

const auto* const registrado = ::testing::AddGlobalTestEnvironment(new DemoNoServidor);

} // namespace
