// The entry-CFOP rule of an item row: the company CFOP must be an entry nature whose first digit
// says where the operation took place (1 within the company's state, 2 from another state, 3
// from abroad). An NF-e row takes the direction from the supplier's own CFOP; a CT-e row from the
// carrier's state against the company's, unless its category is exempted for that state.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;

namespace {

const QString kNaturezasEntrada = QStringLiteral(
    "SELECT N.CODIGO_NATUREZA_OPERACAO \"Código\", N.NOME \"Descrição\" FROM KORVEL_MAT.NATUREZA_OPERACAO N WHERE N.OPERACAO = 'E'");

// A CFOP as its digits ("1.102" and "1102" alike), so the first digit is the direction's.
QString digitos(const QString& cfop)
{
    QString d;
    for (const QChar c : cfop)
        if (c.isDigit())
            d += c;
    // Read as a number: leading zeros do not count.
    while (d.size() > 1 && d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    return d;
}

// The first digit an entry CFOP needs for a supplier CFOP of 5, 6 or 7; 0 for any other.
QChar digitoEntradaNFe(const QString& de)
{
    switch (de.isEmpty() ? 0 : de.at(0).unicode()) {
    case '5': return QLatin1Char('1');
    case '6': return QLatin1Char('2');
    case '7': return QLatin1Char('3');
    default: return QChar();
    }
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::MontaRegraCFOP()
{
    if (vTipoDocumentoXML != QLatin1String("NFe"))
        return;
    const QChar digito = digitoEntradaNFe(digitos(RxMemoryData->FieldByName(QStringLiteral("CfopDe"))->AsString()));
    ExisteRegraNFE = !digito.isNull();
    SQLRegraCFOPNFE = ExisteRegraNFE ? kNaturezasEntrada + QStringLiteral(" AND SUBSTR(N.CODIGO_NATUREZA_OPERACAO, 1, 1) = '%1'").arg(digito)
                                     : QString();
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::regraIsenta()
{
    if (vPermiteTrasporteInterestadual != 1)
        return false;
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->Text().trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    return !consultasItens_
                .le({QStringLiteral("SELECT 1 FROM KORVEL_MAT.CATEGORIA_EXCECAO_UF_CFOP"),
                     QStringLiteral(" WHERE UF = :UF AND SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA")},
                    {{QStringLiteral("UF"), Variant(UfDestinatario)}, {QStringLiteral("CATEGORIA"), Variant(categoria)}})
                .IsEmpty();
}

QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::SQLRegraCFOPBase(bool paraLista)
{
    if (regraIsenta())
        return kNaturezasEntrada;
    // The list finds the supplier by its entity's tax number, the check by the supplier's own.
    const QString ufFornecedor = consultasItens_.le(
        paraLista ? QStringList{QStringLiteral("SELECT F.UF FROM KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.ENTIDADE E"),
                                QStringLiteral(" WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND E.CPF_CNPJ = :CNPJ"),
                                QStringLiteral(" ORDER BY F.CODIGO_FORNECEDOR")}
                  : QStringList{QStringLiteral("SELECT F.UF FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC = :CNPJ ORDER BY F.CODIGO_FORNECEDOR")},
        {{QStringLiteral("CNPJ"), Variant(CNPJEmitente)}}).Texto(0);
    const QString ufEmpresa = consultasItens_
                                  .le({QStringLiteral("SELECT UF FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                                      {{QStringLiteral("CODIGO_EMPRESA"), Variant(CodigoEmpresa)}})
                                  .Texto(0);
    const bool dentro = !ufFornecedor.isEmpty() && ufFornecedor == ufEmpresa;
    return kNaturezasEntrada + QStringLiteral(" AND N.TIPO_NATUREZA = '%1'").arg(dentro ? QStringLiteral("DE") : QStringLiteral("FE"));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataCfopParaValidate(TField* Sender)
{
    if (!Confere)
        return;
    const QString para = Sender->AsString();
    if (para.isEmpty())
        return;
    MontaRegraCFOP();
    const QString sql = (ExisteRegraNFE ? SQLRegraCFOPNFE : SQLRegraCFOPBase(false))
                        + QStringLiteral(" AND N.CODIGO_NATUREZA_OPERACAO = :CFOP");
    if (!consultasItens_.le({sql}, {{QStringLiteral("CFOP"), Variant(para)}}).IsEmpty())
        return;
    ValidaDigitoCFOP();
    MessageDlg(QStringLiteral("CFOP Inválido, ou não cadastrado!"), mtWarning, {mbOK});
    Abort();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ValidaDigitoCFOP()
{
    const QString de = digitos(RxMemoryData->FieldByName(QStringLiteral("CfopDe"))->AsString());
    const QString textoPara = RxMemoryData->FieldByName(QStringLiteral("CfopPara"))->AsString();
    const QString para = digitos(textoPara);
    QChar exigido;
    if (vTipoDocumentoXML == QLatin1String("NFe"))
        exigido = digitoEntradaNFe(de);
    else if (!regraIsenta())
        exigido = UF == UfDestinatario ? QLatin1Char('1') : QLatin1Char('2');
    if (exigido.isNull() || (!para.isEmpty() && para.at(0) == exigido))
        return;
    const QString onde = exigido == QLatin1Char('1')   ? QStringLiteral("Dentro do Estado")
                         : exigido == QLatin1Char('2') ? QStringLiteral("Fora do Estado")
                                                       : QStringLiteral("em Exportação");
    throw Exception(nNF + QStringLiteral(" - O CFOP informado ") + textoPara
                    + QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização ")
                    + onde + QStringLiteral("! Por favor, verifique!"));
}

} // namespace korvel::xml_import
