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

// Reads the rights into a form's NO_Insert, NO_Update and NO_Delete.
template <class Form>
void AplicaDireitosTela(Form& f)
{
    const ScreenRights r = LeDireitosTela();
    f.NO_Insert = r.NO_Insert;
    f.NO_Update = r.NO_Update;
    f.NO_Delete = r.NO_Delete;
}

} // namespace korvel::framework
