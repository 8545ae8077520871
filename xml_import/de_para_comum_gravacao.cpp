// The steps of the mapping forms' saves that every version takes alike.
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_gravacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

namespace korvel::xml_import::comum {

using namespace korvel::ui;
namespace tg = txt_gravacao;

// Gives a save its date checks, its document and city lookups, the defaults of a payable title and
// the named values that describe such a title. The lookups send their values as bound parameters
// through invoices::detalhe::abre and answer a missing row with a default, so callers must test
// the result. usuarioSessao feeds empresaLocalCobranca. Nothing is kept between calls except the
// constant list in camposParaExigidos.
void confereDatas(TcxDateEdit* entrada, TcxDateEdit* emissao, const std::function<void(const QString&)>& recusa)
{
    const double hoje = dia(U_Rotinas_BD::RetornaDataServidor());
    auto recusaEm = [&recusa](TcxDateEdit* e, const QString& mensagem) {
        // The focus moves first, because a recusa that throws would skip whatever followed it.
        if (e->CanFocus())
            e->SetFocus();
        recusa(mensagem);
    };
    // The checks stop at the first failure only if recusa throws; when it returns, the remaining
    // ones still run.
    if (entrada->IsEmpty())
        recusaEm(entrada, tg::DataEntrada);
    // The comparison is strict, so a date equal to the server's today passes.
    if (dia(entrada->Date()) > hoje)
        recusaEm(entrada, tg::DataEntradaFutura);
    if (emissao->IsEmpty() || dia(emissao->Date()) > hoje)
        recusaEm(emissao, tg::DataEmissao);
}

// Matches the exact text, by number or by name: 55 and NFe both give NFe, while 65, nfe or an
// empty string fall through to NF.
QString especieNota(const QString& modelo)
{
    if (modelo == QLatin1String("55") || modelo == QLatin1String("NFe"))
        return QStringLiteral("NFe");
    if (modelo == QLatin1String("57") || modelo == QLatin1String("CTe"))
        return QStringLiteral("CTe");
    return QStringLiteral("NF");
}

ModeloDocumento modeloDocumento(const QString& modelo)
{
    auto q = invoices::detalhe::abre(
        {QStringLiteral("SELECT ID_MODELO_DOCUMENTO_EFD, CODIGO FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :CODIGO")},
        {{QStringLiteral("CODIGO"), Variant(modelo)}});
    // An unknown code yields id 0 and an empty code, not a null id.
    if (q->IsEmpty())
        return {Variant(0), QString()};
    return {q->Fields(0)->Value(), q->Fields(1)->AsString()};
}

bool modeloEnergia(const QString& codigo)
{
    return codigo == QLatin1String("06") || codigo == QLatin1String("28") || codigo == QLatin1String("29");
}

Variant cidadeDoIbge(const QString& ibge, const std::function<Variant(const QString&)>& codigo)
{
    if (ibge.trimmed().isEmpty())
        return Variant();
    // MIN returns one row even when no city matches, so the field is read without an IsEmpty test
    // and is then null. Cities sharing a code resolve to the lowest id.
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT MIN(ID_CIDADE) FROM KORVEL_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = :IBGE")},
                                     {{QStringLiteral("IBGE"), codigo(ibge.trimmed())}});
    return q->Fields(0)->Value();
}

const std::vector<CampoExigido>& camposParaExigidos()
{
    // Built once, on the first call, so the returned reference stays valid afterwards.
    static const std::vector<CampoExigido> campos = {
        {"ProdutoPara", tg::CampoProduto, QStringLiteral("informação")},
        {"CfopPara", tg::CampoCfop, QStringLiteral("Informação")},
        {"IcmsPara", tg::CampoIcms, QStringLiteral("Informação")},
        {"IpiPara", tg::CampoIpi, QStringLiteral("Informação")},
        {"CofinsPara", tg::CampoCofins, QStringLiteral("Informação")},
    };
    return campos;
}

Variant empresaLocalCobranca(double empresa)
{
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL FROM KORVEL_FIN.PARAMETRO_LOCAL_COBRANCA"),
                                      QStringLiteral(" WHERE USUARIO = TRIM(:USUARIO) AND CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                                     {{QStringLiteral("USUARIO"), Variant(usuarioSessao())}, {QStringLiteral("CODIGO_EMPRESA"), Variant(empresa)}});
    // A missing row and a null column both come out as a null Variant.
    return q->IsEmpty() || q->Fields(0)->IsNull() ? Variant() : q->Fields(0)->Value();
}

Variant especieTituloPadrao(double empresa)
{
    auto q = invoices::detalhe::abre(
        {QStringLiteral("SELECT SEQUENCIAL_ESPECIE_DEFAULT FROM KORVEL_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :E")},
        {{QStringLiteral("E"), Variant(empresa)}});
    return q->IsEmpty() ? Variant() : q->Fields(0)->Value();
}

// EMISSAO receives the entry date. The Variant arguments go in unchanged, so a null one stays null
// in the list.
std::vector<std::pair<QString, Variant>> valoresTitulo(const Variant& titulo, const Variant& fornecedor, TDateTime entrada,
                                                       const Variant& vencimento, const Variant& valor, const QString& numero,
                                                       const Variant& especie, double empresa, const Variant& empresaLocal, double nota)
{
    return {{QStringLiteral("TITULO"), titulo},
            {QStringLiteral("FORNECEDOR"), fornecedor},
            {QStringLiteral("EMISSAO"), Variant::FromDate(dia(entrada))},
            {QStringLiteral("VENCIMENTO"), vencimento},
            {QStringLiteral("VALOR"), valor},
            {QStringLiteral("NUMERO"), Variant(numero)},
            {QStringLiteral("ESPECIE"), especie},
            {QStringLiteral("EMPRESA"), Variant(empresa)},
            {QStringLiteral("EMPRESA_LOCAL"), empresaLocal},
            {QStringLiteral("NOTA"), Variant(nota)}};
}

// Each call draws another number, so a caller that needs the value twice must keep it.
double senhaNota() { return U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_SENHA_NOTA")); }

QString usuarioSessao()
{
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    return usuario;
}

} // namespace korvel::xml_import::comum
