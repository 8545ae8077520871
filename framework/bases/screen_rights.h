#pragma once
// The connected user's screen rights, as the browse and record-edit forms read them.
namespace korvel::framework {

struct ScreenRights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the three rights on Data_Base; only the value 1 denies. A failure propagates.
ScreenRights LeDireitosTela();

} // namespace korvel::framework
