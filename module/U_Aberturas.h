#pragma once
// The forms the enterprise system's own menus open in the module, besides the incoming-invoice
// list: the electronic-document manager on each of its views, the XML dialog, the boleto dialog,
// the payables list and the trip-monitoring form. Each is created, shown modally and released
// within the call, as the manager's entry points expect of their caller.
#include <QList>

namespace U_Modulo {

// The manager on the NF-e view of one issued document.
void GerenciarNFe(int idNotaFiscal);
// The manager on the service invoices (NFS-e) given, listed under key 17 of the key list for the
// call (the view reads its documents from the key it is handed).
void GerenciarNFSe(const QList<double>& ids);
// The manager on the CT-e (key list 15), trip (key list 14) or MDF-e (key list 16) view, over the
// ids given; the key list is left empty afterwards.
void GerenciarCTe(const QList<double>& ids);
void GerenciarViagem(const QList<double>& ids);
void GerenciarMDFe(const QList<double>& ids);
// The XML dialog of the company: an NF-e by key, a CT-e by file or folder, each through the
// mapping form of its layout version.
void AbreDadosXML(int empresa);
// The boleto dialog over the invoices given (key list 8) of the company.
void AbreImpressaoBoleto(int empresa, const QList<double>& notas);
// The payables list.
void AbreTitulosPagar();
// The trip-monitoring form of one romaneio of the company.
void AbreMonitoramentoViagem(int empresa, double romaneio);

} // namespace U_Modulo
