// How the NFC-e service of the manager works, as a sales point asks and sets it: the service
// status and its reading, whether the manager answers, its configured emission form, the NFC-e
// mode change, the contingency reasons, and one emission type carried to every sales point of a
// company with its log rows.
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_eDoc_Cupom_Interno.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

namespace {

// Positions as the reply's format counts them: from 1, and 0 for a key that is missing.
int posicao(const QString& s, const QString& chave) { return int(s.indexOf(chave)) + 1; }
// The count is clamped to the text's length, so a cut past the end leaves an empty string.
void apagaInicio(QString& s, int n) { s.remove(0, qBound(0, n, int(s.size()))); }
// posicao counts from 1, so p - 1 is the number of characters before the key: in "P;MODOATUAL" the
// key is at 3 and two characters are returned. A missing key gives an empty string, not the whole
// text.
QString antesDaChave(const QString& s, const QString& chave)
{
    const int p = posicao(s, chave);
    return p > 0 ? s.left(p - 1) : QString();
}
// The reply's separators become spaces first, so that trimming removes them from the ends of the
// value: "Normal;" gives "Normal".
QString limpo(QString t)
{
    t.replace(QLatin1Char('|'), QLatin1Char(' '));
    t.replace(QLatin1Char(';'), QLatin1Char(' '));
    return t.trimmed();
}

} // namespace

// Reads the reply from left to right, cutting s after each key, so the order of these steps
// matters. A missing key counts as position 0, yet the fixed number of characters is still cut.
TStatusNFCe TVisaoCupom::ValidarStatusNFCe(const QString& retorno)
{
    TStatusNFCe status;
    QString s = retorno;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s = s.trimmed();
    // For "AMBIENTE=P" the key is at 1, and 1 + 8 removes its nine characters, leaving the value
    // at the front. The key MODOATUAL= is one longer, hence the 9 below.
    apagaInicio(s, posicao(s, QStringLiteral("AMBIENTE=")) + 8);
    status.Ambiente = limpo(antesDaChave(s, QStringLiteral("MODOATUAL")));
    apagaInicio(s, posicao(s, QStringLiteral("MODOATUAL=")) + 9);
    const QString modo = limpo(antesDaChave(s, QStringLiteral("NORMAL=")));
    if (modo == QLatin1String("Normal"))
        status.Modo = 0;
    else if (modo == QLatin1String("FSDA") || modo == QLatin1String("FS"))
        status.Modo = 1;
    else if (modo == QLatin1String("DPEC"))
        status.Modo = 2;
    else if (modo == QLatin1String("SCAN"))
        status.Modo = 3;
    // The key has five characters, so position + 8 also drops the four that follow its equals
    // sign; the same holds for NORMAL= and + 10 below.
    apagaInicio(s, posicao(s, QStringLiteral("SCAN=")) + 8);
    status.SitScan = limpo(antesDaChave(s, QStringLiteral("NORMAL=")));
    apagaInicio(s, posicao(s, QStringLiteral("NORMAL=")) + 10);
    status.SitSefaz = limpo(antesDaChave(s, QStringLiteral("[Estatística]")));
    return status;
}

TStatusNFCe TVisaoCupom::ConsultarStatusNFCe(ui::TRichEdit* mmFita)
{
    try {
        RegistrarLogNFCe(QStringLiteral("Consultando Status do Serviço..."), mmFita, 0);
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/status"));
        const TStatusNFCe status = ValidarStatusNFCe(retorno);
        RegistrarLogNFCe(QStringLiteral("   ") + retorno, mmFita, 0);
        return status;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The error is raised again as Exception with its text passed through f.semSegredos;
        // EAbort has its own handler ahead of this one, so that it keeps its type.
        throw Exception(f.semSegredos(ExceptionMessage(e)));
    }
}

TStatusNFCe TVisaoCupom::ConsultarStatusNFe(ui::TRichEdit* mmFita)
{
    try {
        TStatusNFCe status;
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // For an expired certificate the returned status keeps its default values: the reply is
        // neither checked nor read, yet it is still logged.
        if (!f.TrataCertificadoVencido(retorno)) {
            f.validaException(retorno);
            f.ValidarStatusNFeParametros(retorno, status);
        }
        RegistrarLogNFCe(QStringLiteral("   ") + retorno, mmFita, 0);
        return status;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(f.semSegredos(ExceptionMessage(e)));
    }
}

bool TVisaoCupom::verificarManagerAtivoNFCe()
{
    // The manager counts as active when its reply is not recognised as an error. An exception from
    // the request itself is not turned into false but reaches the caller.
    return !f.validaExceptionSemRetornarExcecao(f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/modo")));
}

QString TVisaoCupom::ConsultaFormaEmissaoNFCE() { return f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/modo?GetConfig=1")); }

QString TVisaoCupom::ConsultaFormaEmissaoNFE() { return f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/modo?GetConfig=1")); }

// Returns true only after the manager confirmed the change; a refusal or a failed request is shown
// in a message and gives false. A modo other than 1, 5 or 9 leaves palavra empty and the request
// still goes out.
bool TVisaoCupom::SetarModoManagerNFCe(const QString& modo)
{
    QString palavra;
    if (modo == QLatin1String("1"))
        palavra = QStringLiteral("1");
    else if (modo == QLatin1String("5"))
        palavra = QStringLiteral("FSDA");
    else if (modo == QLatin1String("9"))
        palavra = QStringLiteral("10");
    try {
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/modo?modo=") + CodificaURL(palavra));
        // As for the NF-e: the change counts only when the reply's first field reads "OK"; the
        // caller is told, so the sales point does not believe it emits in a mode it does not.
        const int p = f.delimitador.isEmpty() ? -1 : int(retorno.indexOf(f.delimitador));
        // With an empty delimiter p is -1 and the whole reply is compared; a search for an empty
        // text would find it at 0 and leave an empty first field. With ";" as delimiter, " ok ;x"
        // is accepted and "OKAY" refused.
        const bool aceito = !f.validaExceptionSemRetornarExcecao(retorno)
                            && (p < 0 ? retorno : retorno.left(p)).trimmed().compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
        if (!aceito) {
            MessageDlg(txt::ProblemasModo + QLatin1Char('\r') + txt::ModoNaoConfirmado
                           + (retorno.trimmed().isEmpty() ? txt::RespostaVazia : f.semSegredos(retorno.trimmed())),
                       mtError, {mbOK});
            return false;
        }
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageDlg(txt::ProblemasModo + QLatin1Char('\r') + f.semSegredos(ExceptionMessage(e)), mtError, {mbOK});
        return false;
    }
}

void TVisaoCupom::CarregarMotivosContingenciaNFCe(ui::TComboBox* Combo)
{
    TQuery* q = parametrosNFCe();
    if (!q->Active())
        q->Open();
    QString resto = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA"))->AsString();
    QStringList itens = Combo->Items();
    // Blank pieces are skipped: "Falha; ;Queda" adds Falha and Queda. A rest without ";" is the
    // last reason and empties resto, which ends the loop.
    while (!resto.trimmed().isEmpty()) {
        const int p = int(resto.indexOf(QLatin1Char(';')));
        const QString motivo = (p < 0 ? resto : resto.left(p)).trimmed();
        if (!motivo.isEmpty())
            itens << motivo;
        resto = p < 0 ? QString() : resto.mid(p + 1);
    }
    Combo->SetItems(itens);
    Combo->SetItemIndex(-1);
}

void TVisaoCupom::AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                       const QString& Motivo_Contingencia, TDateTime Data_Contingencia)
{
    // The block commits by itself, so a caller's rollback cannot undo the change, and other work
    // pending on the same connection is committed with it.
    auto q = consulta(QStringLiteral("BEGIN\n"
                                     "  UPDATE KORVEL_PDV.PDV SET TIPO_EMISSAO = :TIPO_EMISSAO, CONTINGENCIA_DATA = :CONTINGENCIA_DATA,\n"
                                     "         CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO\n"
                                     "   WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1;\n"
                                     "  COMMIT;\n"
                                     "END;"),
                      TipoConexao == tcDBE ? cupom::kConexaoPDV : QStringLiteral("Data_Base"));
    q->ParamByName(QStringLiteral("TIPO_EMISSAO"))->SetAsString(TipoEmissao);
    // The date goes as a date: no text in the workstation's format to be read back.
    TParam* data = q->ParamByName(QStringLiteral("CONTINGENCIA_DATA"));
    // Zero or less stands for no date. The type is set before the NULL, which carries none of its
    // own.
    if (Data_Contingencia <= 0) {
        data->SetDataType(ftDateTime);
        data->SetValue(Variant());
    } else {
        data->SetAsDateTime(Data_Contingencia);
    }
    q->ParamByName(QStringLiteral("CONTINGENCIA_MOTIVO"))->SetAsString(Motivo_Contingencia);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Codigo_Empresa);
    cupom::executa(*q);
}

// Inserts one row per active sales point in 'ONLINE' mode, a narrower set than
// AtualizarTipoEmissaoPDVs updates. The date is read from PDV, so that update has to run first for
// the log to show a new contingency date; NULL becomes SYSDATE. The point named by SequencialPDV
// gets the bare reason, the others one that names it, cut to 256 characters.
void TVisaoCupom::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa, const QString& Motivo,
                                    const QString& Usuario, const QString& ContingenciaForma, TTipoConexao TipoConexao)
{
    // Each row takes its own number from the log's sequence.
    auto q = consulta(
        QStringLiteral("BEGIN\n"
                       "  INSERT INTO KORVEL_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO,\n"
                       "         USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)\n"
                       "  SELECT KORVEL_PDV.SQ_PDV_LOG_TIPO_EMISSAO.NEXTVAL, P.SEQUENCIAL_PDV, NVL(P.CONTINGENCIA_DATA, SYSDATE),\n"
                       "         SUBSTR(CASE WHEN P.SEQUENCIAL_PDV = :SEQUENCIAL_PDV THEN :MOTIVO\n"
                       "                     ELSE 'Tipo Emissão Alterado pelo PDV:  ' || :PDV_TEXTO || ' Motivo: ' || :MOTIVO END, 1, 256),\n"
                       "         :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA\n"
                       "    FROM KORVEL_PDV.PDV P\n"
                       "   WHERE P.ATIVO = 1 AND P.MODO_INTEGRACAO = 'ONLINE' AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA;\n"
                       "  COMMIT;\n"
                       "END;"),
        TipoConexao == tcDBE ? cupom::kConexaoPDV : QStringLiteral("Data_Base"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_PDV"))->SetAsFloat(SequencialPDV);
    q->ParamByName(QStringLiteral("MOTIVO"))->SetAsString(Motivo);
    // Fifteen digits keep the number whole: 1234567 stays 1234567, where the default six would
    // give 1.23457e+06.
    q->ParamByName(QStringLiteral("PDV_TEXTO"))->SetAsString(QString::number(SequencialPDV, 'g', 15));
    q->ParamByName(QStringLiteral("TIPO_EMISSAO"))->SetAsString(QString::number(TipoEmissao, 'g', 15));
    q->ParamByName(QStringLiteral("USUARIO"))->SetAsString(Usuario);
    q->ParamByName(QStringLiteral("ID_USUARIO"))->SetAsFloat(IdUsuario);
    q->ParamByName(QStringLiteral("CONTINGENCIA_FORMA"))->SetAsString(ContingenciaForma);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
    cupom::executa(*q);
}

} // namespace korvel::edoc
