#pragma once
// The host's own window, as the enterprise system's main window: its menu "Módulo" opens the
// incoming-invoice list and each form of the module that the enterprise system opens itself.
#include <QMainWindow>

struct korvel_ora_session;

namespace host {

struct Module;
struct Opener;

class HostWindow : public QMainWindow {
public:
    HostWindow(const Module& module, korvel_ora_session* session, int company, QWidget* parent = nullptr);

private:
    void openList();
    void open(const Opener& opener);

    const Module& module_;
    korvel_ora_session* session_;
    int company_;
    QString lastKeys_;
};

} // namespace host
