#include "framework/bases/screen_rights.h"

#include "platform/data/query.h"

#include <memory>

namespace korvel::framework {

ScreenRights LeDireitosTela()
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(QStringLiteral("SELECT NVL(KORVEL.pkg_korvel.get_NO_INSERT,0) NO_INSERT, NVL(KORVEL.pkg_korvel.get_NO_UPDATE,0) NO_UPDATE, NVL(KORVEL.pkg_korvel.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q->Open();
    ScreenRights r;
    r.NO_Insert = q->FieldByName(QStringLiteral("NO_INSERT"))->AsInteger() == 1;
    r.NO_Update = q->FieldByName(QStringLiteral("NO_UPDATE"))->AsInteger() == 1;
    r.NO_Delete = q->FieldByName(QStringLiteral("NO_DELETE"))->AsInteger() == 1;
    return r;
}

} // namespace korvel::framework
