// The coupons a sales point issues as CF-e through its SAT device: the send, the send again after
// a consult of the device, and the cancel, each through one SAT client with the tape's lines, the
// coupon's states and the cash-closing rule.
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_SAT.h"
#include "edoc/U_eDoc_Cupom_Interno.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

// Two stages with different error rules. Until the coupon is marked as in processing and its items
// are checked, an exception closes the tape's block and goes on to the caller. From the send on, a
// std::exception other than EAbort ends up in descricaoRetorno, so the caller has to read the
// result.
TRetornoManager TVisaoCupom::EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    auto sat = std::make_unique<TSAT>(id_Cupom, FtipoConexao);
    TNFCe rCFe;
    rCFe.id_NFCe = id_Cupom;
    rCFe.TipoEnvio = TipoEnvio;
    TRetornoManager resultado;
    // The colour has to be set before the log call, which gets the same tape; without a tape that
    // step is skipped and the text is still passed to the log.
    auto linha = [&](const QString& texto, const QColor& cor, bool negrito) {
        if (mmFita)
            corFita(mmFita, cor, negrito);
        RegistrarLogNFCe(texto, mmFita, id_Cupom);
    };
    auto fim = [&]() {
        linha(QStringLiteral(" "), cupom::preto(), false);
        linha(QStringLiteral("Término do Envio da CFe ao SAT"), cupom::preto(), false);
        linha(cupom::kSeparador, cupom::preto(), false);
    };
    int cst900 = 0;
    try {
        linha(QString(), cupom::preto(), false);
        linha(cupom::kSeparador, cupom::preto(), false);
        linha(QStringLiteral("Início do Envio da CFe ao SAT"), cupom::preto(), false);
        linha(QStringLiteral(" "), cupom::preto(), false);
        setarNFCeProcessamento(id_Cupom);
        // MAX with no GROUP BY returns one row even when no item matches, and that row holds NULL.
        // The IsNull test therefore decides: one item with '900' gives 1, none gives 0.
        auto q = consulta(QStringLiteral("SELECT MAX(ID_CUPOM) EXISTE FROM KORVEL_PDV.CUPOM_ITEM WHERE ID_CUPOM = :P_ID_CUPOM AND ICMS_CST = '900'"));
        q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id_Cupom);
        q->Open();
        cst900 = !q->IsEmpty() && !q->Fields(0)->IsNull() ? 1 : 0;
    } catch (...) {
        fim();
        throw;
    }
    try {
        linha(QStringLiteral("   Enviando arquivo..."), cupom::preto(), false);
        TQuery* parametros = parametrosNFCe();
        if (!parametros->Active())
            parametros->Open();
        resultado = sat->enviarCFESat(cst900, rCFe, parametros, mmFita);
        linha(QStringLiteral("   Aguardando retorno do SAT..."), cupom::preto(), false);
        linha(QStringLiteral("   Processando retorno do SAT..."), cupom::preto(), false);
        const QString& s = resultado.situacao;
        // Colour by example: with codigo 1 a result "R" is red; with another codigo "R" and "C"
        // are green, while an empty or unknown state is red under both.
        if (s == QLatin1String("A"))
            linha(QStringLiteral("   Autorizado o uso da CFe"), cupom::verde(), true);
        else if (FormaEmissaoSelecionada.codigo == 1 || (s != QLatin1String("R") && s != QLatin1String("C")))
            linha(QStringLiteral("   ") + resultado.descricaoRetorno, cupom::vermelho(), true);
        else
            linha(QStringLiteral("   ") + resultado.descricaoRetorno, cupom::verde(), true);
        if (mmFita)
            corFita(mmFita, cupom::preto(), false);
    } catch (const EAbort&) {
        fim();
        throw;
    } catch (const std::exception& e) {
        // The device's failures are reported, never raised: the coupon stays in processing.
        const QString msg = ExceptionMessage(e);
        // Writing the message can itself throw; swallowed here, that second failure cannot leave
        // the handler and hide the first.
        try {
            linha(QStringLiteral("   ") + msg, cupom::vermelho(), true);
        } catch (...) {
        }
        resultado.descricaoRetorno = msg;
    }
    fim();
    return resultado;
}

// Asks the device first and sends only what it does not report as "A" or "C". The send is made
// with TeCFE, whatever TipoEnvio says.
bool TVisaoCupom::ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                          TTipoEnvioNFCe TipoEnvio)
{
    Q_UNUSED(UserName);
    Q_UNUSED(TipoEnvio);
    auto q = consulta(QStringLiteral("SELECT SITUACAO, CHAVE_ACESSO FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    q->Open();
    const QString situacao = q->IsEmpty() ? QString() : q->Fields(0)->AsString();
    TRetornoManager r;
    {
        // The block destroys the consulting client before EnviarCFeSAT creates its own for the
        // same coupon.
        auto sat = std::make_unique<TSAT>(idCupom, FtipoConexao);
        try {
            // When the coupon is not found, r keeps its default state and control falls through to
            // the send; other errors stop the method, since a blind send could repeat a sale the
            // device holds.
            r = sat->ConsultarCFeSAT();
        } catch (const TRegistroNaoEncontrado&) {
            // Not on the device: a coupon to send.
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            throw Exception(ExceptionMessage(e));
        }
    }
    if (r.situacao == QLatin1String("A") || r.situacao == QLatin1String("C")) {
        RegistrarLogNFCe(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
        RegistrarLogNFCe(r.descricaoRetorno, mmFita, idCupom);
        if (situacao != r.situacao)
            q->Refresh();
        // True here means the device already holds the coupon, a cancelled one included; the last
        // return is true for "A" alone.
        return true;
    }
    // A coupon left at "P" by an interrupted send goes through setarNFCeDigitacao before
    // EnviarCFeSAT marks it again.
    if (situacao == QLatin1String("P"))
        setarNFCeDigitacao(idCupom);
    r = EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TeCFE);
    return r.situacao == QLatin1String("A");
}

// Cancels in the database first, inside a transaction, and then on the device, since a database
// change can be rolled back and a device's cancellation cannot. Only the device's "C" leads to the
// commit.
void TVisaoCupom::CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::TRichEdit* mmFita,
                          const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    Q_UNUSED(TipoEnvio);
    auto sat = std::make_unique<TSAT>(id_Cupom, FtipoConexao);
    auto linha = [&](const QString& texto, const QColor& cor, bool negrito) {
        corFita(mmFita, cor, negrito);
        RegistrarLogNFCe(texto, mmFita, id_Cupom);
    };
    linha(cupom::kSeparador, cupom::preto(), false);
    linha(QStringLiteral("Cancelando CFe..."), cupom::preto(), false);
    auto q = consulta(QStringLiteral("SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, ID_CUPOM"
                                     " FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id_Cupom);
    q->Open();
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"), mtWarning, {mbOK});
        corFita(mmFita, cupom::preto(), false);
        linha(cupom::kSeparador, cupom::preto(), false);
        return;
    }
    TDatabase* db = q->Database();
    const bool propria = !db->InTransaction();
    if (propria) {
        db->StartTransaction();
        cupom::transacaoAberta() = true;
    }
    // Lowers the flag first, then ends the transaction; the early return covers one that a called
    // method has already ended.
    auto encerra = [&](bool confirmar) {
        cupom::transacaoAberta() = false;
        if (!db->InTransaction())
            return;
        if (confirmar)
            db->Commit();
        else
            db->Rollback();
    };
    try {
        // Thrown inside the try, so a closed cash register takes the same road as other failures:
        // message, rollback, tape, Abort.
        if (existeFechamentoCaixa(id_Cupom))
            throw Exception(QStringLiteral("Fechamento de caixa já realizado."));
        cancelarCupomBanco(fDataServidor(), Justificativa, UserName, id_Cupom);
        const TRetornoManager r = sat->CancelarCFESAT(chave_Acesso, QStringLiteral("Cancelamento da CFe."));
        if (r.situacao != QLatin1String("C")) {
            linha(QStringLiteral("   ") + r.descricaoRetorno, cupom::vermelho(), true);
            encerra(false);
        } else {
            linha(QStringLiteral("   Evento Registrado e Vinculado a CFe!"), cupom::verde(), true);
            encerra(true);
        }
        corFita(mmFita, cupom::preto(), false);
    } catch (const EAbort&) {
        encerra(false);
        throw;
    } catch (const std::exception& e) {
        const QString msg = ExceptionMessage(e);
        MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + msg, mtError, {mbOK});
        encerra(false);
        linha(QStringLiteral("   ") + msg, cupom::vermelho(), true);
        corFita(mmFita, cupom::preto(), false);
        linha(cupom::kSeparador, cupom::preto(), false);
        // Abort raises EAbort, which stops the caller after the message already shown. The final
        // separator below is not reached, which is why the handler writes its own.
        Abort();
    }
    linha(cupom::kSeparador, cupom::preto(), false);
}

} // namespace korvel::edoc
