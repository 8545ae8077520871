#include "module/U_Aberturas.h"

#include "module/U_Modulo.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/variant.h"
#include "platform/ui/forms.h"
#include "xml_import/U_Dados_XML_Novo.h"

#include <QPointer>

namespace U_Modulo {

namespace {

using korvel::Variant;

// The module is started by the first call of any entry point; the forms belong to its window.
void prepara()
{
    InicializaModulo();
    Application()->CreateHandle();
}

// A form made for one call and released when it ends, also when the call fails.
template <class F>
struct UmUso {
    UmUso() : form(korvel::ui::CreateForm<F>(nullptr)) {}
    ~UmUso()
    {
        if (form)
            form->Free();
    }
    F* operator->() const { return form.data(); }
    QPointer<F> form;
};

// The manager of one call, known to the module as the application's F_eDoc while it is up.
struct Gerenciador : UmUso<korvel::edoc::TF_eDoc> {
    Gerenciador() { korvel::edoc::F_eDoc = form.data(); }
    ~Gerenciador() { korvel::edoc::F_eDoc = nullptr; }
};

// A key list filled for one call and emptied after it, whatever the call did.
struct ListaChaves {
    ListaChaves(int chave, const QList<double>& ids) : chave(chave)
    {
        U_Rotinas_BD::LimpaClausulaIn(chave);
        for (double id : ids)
            U_Rotinas_BD::InsereClausulaIn(chave, Variant(id));
    }
    ~ListaChaves() { U_Rotinas_BD::LimpaClausulaIn(chave); }
    int chave;
};

} // namespace

void GerenciarNFe(int idNotaFiscal)
{
    prepara();
    Gerenciador g;
    g->visaoNFe->gerenciarNFe(idNotaFiscal);
}

void GerenciarNFSe(const QList<double>& ids)
{
    constexpr int chave = 17;
    prepara();
    ListaChaves lista(chave, ids);
    Gerenciador g;
    g->visaoNFSe->gerenciarNFSe(chave);
}

void GerenciarCTe(const QList<double>& ids)
{
    prepara();
    ListaChaves lista(15, ids);
    Gerenciador g;
    g->visaoCTe->gerenciarCTe();
}

void GerenciarViagem(const QList<double>& ids)
{
    prepara();
    ListaChaves lista(14, ids);
    Gerenciador g;
    g->visaoCTe->gerenciarViagem();
}

void GerenciarMDFe(const QList<double>& ids)
{
    prepara();
    ListaChaves lista(16, ids);
    Gerenciador g;
    g->visaoMDFe->gerenciarMDFe();
}

void AbreDadosXML(int empresa)
{
    prepara();
    UmUso<korvel::xml_import::TF_Dados_XML_Novo> dialogo;
    korvel::xml_import::F_Dados_XML_Novo = dialogo.form.data();
    struct Solta {
        ~Solta() { korvel::xml_import::F_Dados_XML_Novo = nullptr; }
    } solta;
    dialogo->ImportaXML(nullptr, Variant(double(empresa)));
}

void AbreImpressaoBoleto(int empresa, const QList<double>& notas)
{
    prepara();
    ListaChaves lista(8, notas);
    UmUso<korvel::edoc::TF_eDocImpressaoBoleto> dialogo;
    dialogo->Empresa = empresa;
    dialogo->ShowModal();
}

void AbreTitulosPagar()
{
    prepara();
    UmUso<korvel::payables::TF_Titulo_Pagar> lista;
    lista->ShowModal();
}

void AbreMonitoramentoViagem(int empresa, double romaneio)
{
    prepara();
    UmUso<U_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens> form;
    form->vCodigoEmpresa = empresa;
    form->vSequencialRomaneio = romaneio;
    form->ShowModal();
}

} // namespace U_Modulo
