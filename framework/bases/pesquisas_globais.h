#pragma once
// The single instances of the search forms, created when the module loads and freed when it
// unloads; every lookup of the module reuses them.
class QWidget;

namespace korvel::framework {

void CriaPesquisasGlobais(QWidget* owner);
void LiberaPesquisasGlobais();

} // namespace korvel::framework
