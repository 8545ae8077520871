#pragma once
// The single instances of the search forms, created when the module loads and freed when it
// unloads; every lookup of the module reuses them.
class QWidget;

namespace korvel::framework {

// Creates the four search forms in order; the multi-select one with its search parameters reset.
void CriaPesquisasGlobais(QWidget* owner);
// Frees the first three; the multi-select form stays until the module unloads.
void LiberaPesquisasGlobais();
void LiberaPesquisaGlobal5Report();

} // namespace korvel::framework
