// The checks a CT-e passes before it goes to the manager (its vehicles and its ICMS groups), the
// billing e-mail addresses of its payer, the issued-elsewhere flag of its category, and the copy
// of an access key from the pop-up menu.
#include "edoc/U_eDoc_LinhaCampo.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"


namespace korvel::edoc {

using namespace korvel::ui;

// Accepts a blank state and otherwise wants an exact match in the list once the text is in upper
// case, so "pr" passes. Nothing is trimmed: a code with a space beside it fails.
bool TVisaoCTe::validaUF(const QString& uf)
{
    // A blank is accepted because the vehicle query in verificaTagsCTe gives an owner state only
    // for a vehicle of type T; refusing it would report vehicles of the other types.
    if (uf.isEmpty())
        return true;
    // The 26 states and the federal district, each a whole code: "PR" passes, "RS" too, but
    // not "RSS", "S" or "PRS" which a search inside the list of codes would have taken.
    static const QStringList codigos = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO")};
    return codigos.contains(uf.toUpper());
}

// Runs the vehicle checks and then the ICMS checks without stopping at the first error, so the
// clerk finds them together in the log. The result is false once a check has gone through erro.
bool TVisaoCTe::verificaTagsCTe(const QString& documento, double id_cte)
{
    bool resultado = true;
    const QString prefixo = QStringLiteral("ERRO TAG CTe ") + documento;
    // Captures by reference, since it both reads and clears resultado: the first error still finds
    // it true and writes a blank line ahead of its text, later ones write the text alone.
    auto erro = [&](const QString& texto) {
        if (resultado)
            f.exibirLog(QString(), QColor(Qt::red));
        resultado = false;
        f.exibirLog(prefixo + texto, QColor(Qt::red));
    };

    TQuery veiculos(nullptr);
    veiculos.SetDatabaseName(QStringLiteral("Data_Base"));
    veiculos.SQL().SetText(QStringLiteral("SELECT e.placa placa_334, e.capacidade_kg capKG_336, e.uf uf_342,\n"
                                          "       CASE WHEN e.tipo_propriedade_veiculo = 'T' THEN e.proprietario_uf END UF_349, e.id_cte_veiculo\n"
                                          "  FROM KORVEL_FIS.cte_veiculo e\n"
                                          " WHERE e.id_cte = :ID_CTE\n"
                                          " ORDER BY NVL(e.tipo_veiculo, 0), e.id_cte_veiculo"));
    veiculos.ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
    veiculos.Open();
    if (veiculos.IsEmpty())
        f.exibirLog(QStringLiteral("ERRO CTE: ") + documento + QStringLiteral(". É necessário informar um veículo."), QColor(Qt::black));
    for (; !veiculos.Eof(); veiculos.Next()) {
        const QString placa = veiculos.FieldByName(QStringLiteral("placa_334"))->AsString();
        // The length is taken from the text of the field, so 999999 has six characters and passes
        // while 1000000 has seven and is reported.
        if (veiculos.FieldByName(QStringLiteral("capKG_336"))->AsString().size() > 6)
            erro(QStringLiteral(".O campo Capacidade (KG) do Veículo ") + placa + QStringLiteral(" ultrapassou 6 caracteres."));
        if (!validaUF(veiculos.FieldByName(QStringLiteral("uf_342"))->AsString()))
            erro(QStringLiteral(".O campo UF Placa do Veículo ") + placa + QStringLiteral(" está incorreto."));
        if (!validaUF(veiculos.FieldByName(QStringLiteral("UF_349"))->AsString()))
            erro(QStringLiteral(".O campo UF do Proprietário do Veículo ") + placa + QStringLiteral(" está incorreto."));
    }

    // The ICMS groups as the tx2 writes them.
    TQuery icms(nullptr);
    icms.SetDatabaseName(QStringLiteral("Data_Base"));
    // The amounts come as text in a fixed format, so a stored 0 reads "0.00" while a null stays
    // null, and the checks below can tell the two apart. For a CT-e with icms_simples_nacional = 1
    // the cst column is null, which matches no branch below and skips the ICMS checks.
    icms.SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN NVL(c.icms_simples_nacional, 0) <> 1 THEN c.icms_cst END cst,\n"
        "       TO_CHAR(c.icms_base, 'FM999999999990.00') base, TO_CHAR(c.icms_aliquota, 'FM990.00') aliquota,\n"
        "       TO_CHAR(c.icms_valor, 'FM999999999990.00') valor, TO_CHAR(c.icms_reducao_base, 'FM990.00') reducao,\n"
        "       TO_CHAR(c.icms_base_st_retido, 'FM999999999990.00') base_st, TO_CHAR(c.icms_valor_st_retido, 'FM999999999990.00') valor_st,\n"
        "       TO_CHAR(c.icms_aliquota_st_retido, 'FM990.00') aliquota_st\n"
        "  FROM KORVEL_FIS.cte c\n"
        " WHERE c.id_cte = :ID_CTE"));
    icms.ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
    icms.Open();
    if (icms.IsEmpty())
        return resultado;
    auto vazio = [&](const char* campo) { return icms.FieldByName(QString::fromLatin1(campo))->AsString().trimmed().isEmpty(); };
    const QString base = QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
    const QString aliquota = QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
    const QString valor = QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");
    const QString cst = icms.FieldByName(QStringLiteral("cst"))->AsString();
    // Codes 00 and 20 share the checks of base, rate and amount, and 20 adds the one of the
    // reduction. Codes other than 00, 20 and 60 leave the ICMS part with no check.
    if (cst == QLatin1String("00") || cst == QLatin1String("20")) {
        if (cst == QLatin1String("20")) {
            const QString r = icms.FieldByName(QStringLiteral("reducao"))->AsString().trimmed();
            // Here zero is refused too, unlike in vazio: a reduction of 0 reads "0.00" and is
            // reported, one of 33.33 passes.
            if (r.isEmpty() || r == QLatin1String("0.00"))
                erro(QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido."));
        }
        if (vazio("base"))
            erro(base);
        if (vazio("aliquota"))
            erro(aliquota);
        if (vazio("valor"))
            erro(valor);
    } else if (cst == QLatin1String("60")) {
        // For code 60 the figures looked at are the withheld ones, in the _st_retido columns,
        // though the messages are the same as for 00 and 20.
        if (vazio("base_st"))
            erro(base);
        if (vazio("valor_st"))
            erro(valor);
        if (vazio("aliquota_st"))
            erro(aliquota);
    }
    return resultado;
}

// Adds one emaildestinatario field to the document, holding the billing addresses of the payer. A
// payer without an address is reported in the log and does not stop the document.
void TVisaoCTe::adicionarEmailDestinatarioCTe(TCTe& cte)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // tomador_papel picks both the label and the entity: 3 gives 'Destinatario' and
    // destinatario_id_entidade. Both conditions on the e-mail table are outer, so a payer with no
    // address of type 'FA' still yields one row, with EMAIL null, and the loop can name it.
    q.SQL().SetText(QStringLiteral(
        "SELECT DECODE(c.tomador_papel, 0, 'Remetente', 1, 'Expedidor', 2, 'Recebedor', 3, 'Destinatario', 4, 'Tomador') ENTIDADE,\n"
        "       e.id_entidade ID_ENTIDADE, e.nome NOME, m.email EMAIL\n"
        "  FROM KORVEL_FIS.CTE c, KORVEL_VEN.ENTIDADE e, KORVEL_VEN.ENTIDADE_EMAIL m\n"
        " WHERE c.id_cte = :ID_CTE\n"
        "   AND e.id_entidade = DECODE(c.tomador_papel, 0, c.remetente_id_entidade, 1, c.expedidor_id_entidade,\n"
        "                              2, c.recebedor_id_entidade, 3, c.destinatario_id_entidade, 4, c.tomador_id_entidade)\n"
        "   AND m.id_entidade (+) = e.id_entidade\n"
        "   AND m.tipo_mail (+) = 'FA'\n"
        " ORDER BY m.id_entidade_email"));
    q.ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(cte.id_cte);
    q.Open();
    QStringList enderecos;
    for (; !q.Eof(); q.Next()) {
        const QString email = q.FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed();
        if (!email.isEmpty()) {
            enderecos << email;
            continue;
        }
        const QString entidade = q.FieldByName(QStringLiteral("ENTIDADE"))->AsString();
        f.exibirLog(QStringLiteral("Email não enviado ao ") + entidade, QColor(Qt::red));
        f.exibirLog(QStringLiteral("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\""), QColor(Qt::red));
        f.exibirLog(entidade + QStringLiteral(": ") + q.FieldByName(QStringLiteral("ID_ENTIDADE"))->AsString() + QStringLiteral(" - ")
                      + q.FieldByName(QStringLiteral("NOME"))->AsString(),
                  QColor(Qt::red));
    }
    // The field is added even when no address was found. Two addresses become one value with a
    // comma between them, in the order of id_entidade_email.
    cte.CTe << LinhaCampo(QStringLiteral("emaildestinatario"), enderecos.join(QLatin1Char(',')));
}

// Zero stands both for a category whose flag is null or 0 and for a CT-e that the join to its
// category does not find.
double TVisaoCTe::documentoEmitidoForaSistema(double id_cte)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT nvl(ct.documento_emitido_fora_sistema,0) FROM KORVEL_FIS.cte n, KORVEL_FIS.categoria_cte ct\n"
                                   " WHERE n.id_categoria_cte = ct.id_categoria_cte AND n.id_cte = :ID_CTE"));
    q.ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
}

} // namespace korvel::edoc
