// A clerk's day: the module, its home folder and the pictures its cases share, and the day's end.
// The end is the day's last case: this source comes after the other cases' sources.
#include "clerk_day.h"

namespace clerk_day {

std::unique_ptr<QString> ClerkDay::home;
std::unique_ptr<korvel::test::ScopedEnv> ClerkDay::homeEnv;
std::unique_ptr<korvel::test::ServerDatabase> ClerkDay::server;
std::unique_ptr<StartedModule> ClerkDay::module;
std::unique_ptr<Screenshots> ClerkDay::shots;

// The end of the day: "Sair" closes the list; the host then unloads the module.
TEST_F(ClerkDay, TheClerkQuits)
{
    QWidget* l = lista();
    ASSERT_NE(l, nullptr);
    clica(em(l, "B_Sair"));
    korvel::test::pumpEvents(20);
    QWidget* depois = lista();
    EXPECT_TRUE(!depois || !depois->isVisible());
}

} // namespace clerk_day
