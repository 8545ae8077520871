// The boleto dialog of the manager: the stored boletos of titles loaded, merged and printed or
// shown, their e-mail queued to the client's financial addresses, and the duplicate report.
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"

#include "boleto/beTitulo.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/relatorio_bandas.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "framework/print/U_Preview.h"
#include "integrations/F_Notify.h"
#include "integrations/U_Notificacoes.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "printing/Extenso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>

namespace korvel::edoc {

using namespace korvel::report;
using namespace korvel::ui;
using namespace bandas;

// Shared by the whole program, not held per dialog. GerarNotificacaoEnvioBoleto sets it after
// reporting a missing address, so a run over many titles reports once, and the constructor clears
// it for the next dialog.
bool AvisoEmailExibido = false;

namespace {
namespace edocimpressaoboleto_local {

using U_Rotinas_BD::NovaConsulta;

// A file name the database gave, without any folder it may name, usable in the temporary folder.
QString nomeSeguro(const QString& nome)
{
    // QFileInfo takes a backslash as a separator on Windows alone, so the slashes are turned
    // first. A stored "lotes\abc.pdf" is then cut to "abc.pdf" on any platform before it is
    // cleaned.
    QString base = QFileInfo(QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
    QString limpo;
    U_Rotinas_BD::LimpaNomeArquivo(base, limpo);
    // The two folder names and a name starting with a hyphen are refused. The empty result tells
    // carregarBoleto to make up a name of its own.
    if (limpo == QLatin1String(".") || limpo == QLatin1String("..") || limpo.startsWith(QLatin1Char('-')))
        return QString();
    return limpo;
}

} // namespace edocimpressaoboleto_local
} // namespace

// The buttons have the form as parent, so they are destroyed with it and their handlers can hold
// this. The duplicate query and report are built here once, which is why visualizarDuplicatas uses
// them without a check.
TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(QWidget* owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_eDocImpressaoBoleto"));
    SetCaption(QStringLiteral("Detalhe Nota Faturada"));
    AvisoEmailExibido = false;
    B_ImpressaoLaser = new TSpeedButton(this);
    B_ImpressaoLaser->setObjectName(QStringLiteral("B_ImpressaoLaser"));
    B_ImpressaoLaser->SetCaption(QStringLiteral("&Impressão"));
    B_ImpressaoLaser->SetVisible(false);
    B_ImpressaoLaser->OnClick = [this](QObject* s) { B_ImpressaoLaserClick(s); };
    b_Sair = new TSpeedButton(this);
    b_Sair->setObjectName(QStringLiteral("b_Sair"));
    b_Sair->SetCaption(QStringLiteral("&Sair"));
    b_Sair->OnClick = [this](QObject* s) { b_SairClick(s); };
    criaDuplicata();
    criaGeracao();
}

TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() = default;

void TF_eDocImpressaoBoleto::b_SairClick(QObject*) { Close(); }

// Does not return to its caller. With ImpressaoBoletoPelaTelaTituloReceber set, the text travels
// in the exception for the calling screen to show; otherwise it is shown here and Abort ends the
// operation silently, so the user does not see it twice.
void TF_eDocImpressaoBoleto::erro(const QString& texto)
{
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw Exception(texto);
    MessageDlg(texto, mtError, {mbOK});
    Abort();
}

// Translates the operation into the two letters GerarBoleto expects. opVisualizar gives "M" and
// "I" while the NFS-e tab is showing, "A" and "I" without it; another operation gives "A" and "N"
// in both cases.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel)
{
    // The manager may not exist, so the pointer is tested before its window and its tab.
    const bool nfse = F_eDoc && F_eDoc->isVisible() && F_eDoc->TabSheetNFSe->TabVisible();
    const QString origem = nfse && Operacao == opVisualizar ? QStringLiteral("M") : QStringLiteral("A");
    const QString operacao = Operacao == opVisualizar ? QStringLiteral("I") : QStringLiteral("N");
    return GerarBoleto(origem, operacao, 0, DateOf(ui::Now()), QString(), false, Enviar, SomenteLinhaDigitavel);
}

// Writes the newest stored boleto of the title to the temporary folder and returns its path. No
// boleto, a database error and a failed write all give an empty string, with no message, so
// callers must test for it.
QString TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo)
{
    try {
        // The id breaks the tie between boletos with the same creation date. Just the first row is
        // read.
        auto q = edocimpressaoboleto_local::NovaConsulta(QStringLiteral("SELECT BOLETO_IMPRESSO, NOME_ARQUIVO FROM KORVEL_FIN.TITULO_RECEBER_BOLETO\n"
                                             " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC"));
        q->ParamByName(QStringLiteral("SEQ"))->SetAsFloat(SequencialTitulo);
        q->Open();
        if (q->IsEmpty())
            return QString();
        QString nome = edocimpressaoboleto_local::nomeSeguro(q->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString());
        // The title number and the time to the second make up the name. The cast to qint64
        // matters: as a double, 1234567 would be written "1.23457e+06".
        if (nome.isEmpty())
            nome = QStringLiteral("Tit") + QString::number(qint64(SequencialTitulo))
                   + FormatDateTime(QStringLiteral("ddmmyyyyhhnnss"), ui::Now()) + QStringLiteral(".pdf");
        const QString caminho = QDir(QDir::tempPath()).filePath(nome);
        QFile f(caminho);
        const QByteArray pdf = q->FieldByName(QStringLiteral("BOLETO_IMPRESSO"))->AsBytes();
        // A file of the same name is overwritten, and a write cut short counts as a failure, so a
        // partial PDF is not handed on. The file is closed when f goes out of scope, before the
        // caller can open the path.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
            return QString();
        return caminho;
    } catch (const std::exception&) {
        return QString();
    }
}

// Reports success as a plain true or false and shows no message for a title without a boleto.
// Without the manager's window there is no selected printer, and the printer name is passed empty.
bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar)
{
    try {
        const QString arquivo = carregarBoleto(SequencialTitulo);
        if (arquivo.isEmpty())
            return false;
        return Visualizar ? U_Rotinas_BD::AbreArquivo(arquivo)
                          : U_Rotinas_BD::ImprimeArquivo(arquivo, F_eDoc ? F_eDoc->impressoraEDocSelecionada() : QString());
    } catch (const std::exception&) {
        return false;
    }
}

// Merges the files into one PDF and opens or prints that. Failures reach the user in one of two
// ways: as an exception when called from the title screen, as a false result otherwise.
bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const QStringList& Boletos)
{
    try {
        auto modo = edocimpressaoboleto_local::NovaConsulta(QStringLiteral("SELECT F.MODO_EMISSAO_DOCUMENTO_EDOC FROM KORVEL_RH.FUNCIONARIO F WHERE TRIM(F.USERNAME) = TRIM(USER)"));
        modo->Open();
        // Either condition is enough to show instead of print: mode "V" in the record of the
        // employee logged in to the database, or Imprimir at 0. A user without such a record
        // depends on Imprimir alone.
        const bool visualiza = (!modo->IsEmpty() && modo->Fields(0)->AsString() == QLatin1String("V")) || Imprimir == 0;
        // An empty list is not a failure for the manager, which gets a message and true. The title
        // screen gets an exception, and the last handler below passes it on.
        if (Boletos.isEmpty()) {
            if (ImpressaoBoletoPelaTelaTituloReceber)
                throw Exception(QStringLiteral("Nenhum Boleto a Ser Impresso!"));
            MessageDlg(QStringLiteral("Nenhum Boleto a Ser Impresso!"), mtInformation, {mbOK});
            return true;
        }
        // A name of its own in the temporary folder, so two runs never meet in one "Merge" file.
        QTemporaryFile reserva(QDir(QDir::tempPath()).filePath(QStringLiteral("Merge-XXXXXX.pdf")));
        // Otherwise the file would be deleted when this function returns, while a viewer or the
        // print queue may still need it.
        reserva.setAutoRemove(false);
        // Opening is what creates the file and settles its unique name; before that the name is
        // not known. It is closed straight away so that the merge can write under the same name.
        if (!reserva.open())
            return false;
        reserva.close();
        QString caminho;
        // The merge takes the bare file name and hands back the full path in caminho, which is the
        // path used from here on.
        U_Rotinas_BD::JuntaArquivosPDF(Boletos, QFileInfo(reserva.fileName()).fileName(), caminho);
        if (visualiza)
            return U_Rotinas_BD::AbreArquivo(caminho);
        return U_Rotinas_BD::ImprimeArquivo(caminho, F_eDoc ? F_eDoc->impressoraEDocSelecionada() : QString());
    } catch (const EAbort&) {
        // Must stand before the general handler, which could turn a silent abort into an ordinary
        // false result.
        throw;
    } catch (const std::exception& e) {
        if (ImpressaoBoletoPelaTelaTituloReceber)
            throw;
        return false;
    }
}

// The empty path makes the other overload fetch the stored boleto itself.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar)
{
    return GerarNotificacaoEnvioBoleto(SequencialTitulo, QString(), Enviar);
}

// Composes the e-mail of one title and hands it to the notification form. True does not prove that
// a message was queued: it is also the answer when sending was not asked for, when the company
// does not send boletos, and when a missing address was already reported.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar)
{
    if (!Enviar)
        return true;
    // Settles first, with a small query, whether the title's company sends boletos by e-mail, so
    // that other companies pass without a message.
    auto envia = edocimpressaoboleto_local::NovaConsulta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.PARAMETROS P, KORVEL_FIN.TITULO_RECEBER T\n"
                                             " WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1\n"
                                             "   AND T.SEQUENCIAL_TITULO_RECEBER = :SEQ"));
    envia->ParamByName(QStringLiteral("SEQ"))->SetAsFloat(SequencialTitulo);
    envia->Open();
    if (envia->Fields(0)->AsInteger() == 0)
        return true;

    // The text and its process are outer-joined, so a company without them still gives a row, with
    // subject, message and sender null; the blank sender is caught further down. MIN keeps it to
    // one row per title when several invoices are related: 120 and 125 give 120.
    auto dados = edocimpressaoboleto_local::NovaConsulta(QStringLiteral(
        "SELECT P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, AT.ASSUNTO, AT.MENSAGEM, PN.REMETENTE_DEFAULT, CL.ID_ENTIDADE, CL.RAZAO_SOCIAL,\n"
        "       CL.CGC CLIENTE_CNPJ, AT.ID_PROCESSO_NOTIFICACAO, TR.CODIGO_EMPRESA, TR.SEQUENCIAL_TITULO_RECEBER, E.CGC EMPRESA_CNPJ,\n"
        "       E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, E.ENDERECO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,\n"
        "       (SELECT MIN(N.NOTA_SAIDA) FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_MAT.NOTA_SAIDA N\n"
        "         WHERE R.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER\n"
        "           AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA) NOTA_SAIDA,\n"
        "       TR.DATA_VENCIMENTO\n"
        "  FROM KORVEL_FIN.TITULO_RECEBER TR, KORVEL_FIN.CLIENTE CL, KORVEL_FIN.PARAMETROS P, KORVEL_FIS.EMPRESA E, KORVEL.AUTO_TEXTO AT,\n"
        "       KORVEL.PROCESSO_NOTIFICACAO PN\n"
        " WHERE CL.CODIGO_CLIENTE = TR.CODIGO_CLIENTE\n"
        "   AND P.CODIGO_EMPRESA = TR.CODIGO_EMPRESA\n"
        "   AND P.ENVIAR_EMAIL_BOLETO = 1\n"
        "   AND E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA\n"
        "   AND AT.ID_AUTO_TEXTO (+) = P.ID_AUTO_TEXTO\n"
        "   AND PN.ID_PROCESSO_NOTIFICACAO (+) = AT.ID_PROCESSO_NOTIFICACAO\n"
        "   AND TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    dados->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(SequencialTitulo);
    dados->Open();
    // The message goes to the first outlet available: the manager's log, then an exception for the
    // title screen, then a dialog. With the manager present the title screen's flag is not looked
    // at.
    if (dados->IsEmpty()) {
        if (F_eDoc)
            F_eDoc->exibirLog(QStringLiteral("Esta empresa não está com parâmetros de Notificação configurados."), QColor(Qt::red));
        else if (ImpressaoBoletoPelaTelaTituloReceber)
            throw Exception(QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."));
        else
            MessageDlg(QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."), mtWarning, {mbOK});
        return true;
    }
    // Reads the current row each time it is called, so dados must stay open on that row until the
    // message is complete.
    auto v = [&](const char* c) { return dados->FieldByName(QString::fromLatin1(c))->Value(); };
    auto entidade = edocimpressaoboleto_local::NovaConsulta(QStringLiteral("SELECT EE.EMAIL FROM KORVEL_VEN.ENTIDADE_EMAIL EE\n"
                                                " WHERE EE.ID_ENTIDADE = :id_entidade AND EE.TIPO_MAIL = 'FI' ORDER BY EE.ID_ENTIDADE_EMAIL"));
    // A client without an entity is looked up as 0, which avoids converting a null.
    entidade->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(v("ID_ENTIDADE").IsNull() ? 0 : v("ID_ENTIDADE").AsFloat());
    entidade->Open();
    QStringList destinatarios;
    for (entidade->First(); !entidade->Eof(); entidade->Next())
        destinatarios << entidade->Fields(0)->AsString();
    // Rows of type FI are joined in the order of their ids: two of them give "first;second". No
    // rows give an empty text, which holds back the sending below.
    const QString para = destinatarios.join(QLatin1Char(';'));
    const QString remetente = v("REMETENTE_DEFAULT").AsString();

    // The form is created for its methods and is not shown here. Solta frees it on each way out,
    // the early returns and exceptions included.
    auto* notify = CreateForm<F_Notify::TF_Notify>(this);
    struct Solta {
        QWidget* f;
        ~Solta() { static_cast<TForm*>(f)->Free(); }
    } solta{notify};
    auto n = std::make_shared<U_Notificacoes::TNotificacoes>();
    // Key and table together point the notification back at the title it was made for.
    n->chave = v("SEQUENCIAL_TITULO_RECEBER");
    n->tabela = QStringLiteral("KORVEL_FIN.TITULO_RECEBER");
    n->remetente = remetente;
    n->destinatario = para;
    n->assunto = v("ASSUNTO");
    n->mensagem = v("MENSAGEM");
    n->nome = v("RAZAO_SOCIAL");
    n->codigoEmpresa = v("CODIGO_EMPRESA");
    n->idProcesso = v("ID_PROCESSO_NOTIFICACAO");
    n->Entidade->idEntidade = v("ID_ENTIDADE");
    // Template tag on the left, column of dados on the right. The client's name sits in plain
    // RAZAO_SOCIAL, because the company's is the one given an alias.
    const std::pair<const char*, const char*> tags[] = {
        {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},   {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"}, {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"},
        {"<EMPRESA_CEP>", "EMPRESA_CEP"},     {"<EMPRESA_UF>", "EMPRESA_UF"},                     {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
        {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},   {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"}};
    for (const auto& [tag, coluna] : tags)
        n->Entidade->adicionarTag(Variant(QString::fromLatin1(tag)), v(coluna));
    // The query above brings no figures for these client tags, so they are registered with empty
    // text.
    for (const char* vazio : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>", "<CLIENTE_TOTAL_VENCER>",
                              "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>", "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        n->Entidade->adicionarTag(Variant(QString::fromLatin1(vazio)), Variant(QString()));
    n->Entidade->adicionarTag(Variant(QStringLiteral("<TITULO_DATA_VENCIMENTO>")), Variant(v("DATA_VENCIMENTO").AsString()));
    n->Entidade->adicionarTag(Variant(QStringLiteral("<TITULO_NUMERO_NOTA>")), v("NOTA_SAIDA"));
    // A path given by the caller wins over the stored boleto. If neither yields a file, the
    // message goes on without an attachment and without the <LISTA_ANEXO> tag.
    const QString arquivo = Caminho.isEmpty() ? carregarBoleto(SequencialTitulo) : Caminho;
    if (!arquivo.isEmpty()) {
        const QString nome = QFileInfo(arquivo).fileName();
        n->Entidade->adicionarTag(Variant(QStringLiteral("<LISTA_ANEXO>")), Variant(nome));
        auto anexo = std::make_shared<U_Notificacoes::TAnexo>();
        anexo->nomeArquivo = nome;
        anexo->caminhoArquivo = arquivo;
        anexo->tamanhoArquivo = notify->getTamanhoArquivoFormatado(arquivo);
        n->ListaAnexos.emplace_back(nome, anexo);
    }
    // Both a sender and at least one recipient are needed. From here the result is that of the
    // notification itself; with either one blank, control falls through to the warnings.
    if (!para.trimmed().isEmpty() && !remetente.trimmed().isEmpty())
        return notify->notificar({n});

    // After the first report, and when there is no manager log to write to, the missing address is
    // passed over with true. In a run of three such titles the first returns false and the next
    // two true.
    if (AvisoEmailExibido || !F_eDoc)
        return true;
    // Looked up just to name the invoice in the warning. A title without a matching one is still
    // reported, with number and series left blank.
    auto nfe = edocimpressaoboleto_local::NovaConsulta(QStringLiteral("SELECT NF.NUMERO_DOCUMENTO, NF.SERIE\n"
                                           "  FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_MAT.NOTA_SAIDA N,\n"
                                           "       KORVEL_NFE.NOTA_FISCAL NF\n"
                                           " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
                                           "   AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
                                           "   AND N.SITUACAO = 'I'\n"
                                           "   AND NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
                                           "   AND NF.SITUACAO = 'A'\n"
                                           "   AND T.SEQUENCIAL_TITULO_RECEBER = :SEQ"));
    // Bound as whole-number text through qint64, since a large double written directly could come
    // out in exponent form.
    nfe->ParamByName(QStringLiteral("SEQ"))->SetAsString(QString::number(qint64(SequencialTitulo)));
    nfe->Open();
    const QString numero = nfe->IsEmpty() ? QString() : nfe->Fields(0)->AsString();
    const QString serie = nfe->IsEmpty() ? QString() : nfe->Fields(1)->AsString();
    // The two tests are independent, so a title lacking both addresses gets two lines in the log.
    if (remetente.trimmed().isEmpty())
        F_eDoc->exibirLog(QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe ") + numero
                              + QStringLiteral(" série ") + serie,
                          QColor(Qt::red));
    if (para.trimmed().isEmpty())
        F_eDoc->exibirLog(QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe ")
                              + numero + QStringLiteral(" série ") + serie,
                          QColor(Qt::red));
    AvisoEmailExibido = true;
    return false;
}

// --- the duplicate report ----------------------------------------------------------------------

void TF_eDocImpressaoBoleto::criaDuplicata()
{
    // One text serves both halves of the union: %1 is the amount and %2 the join to the invoice.
    // The invoices are picked from KORVEL.CLAUSULA_IN under key 8, so those rows must be there
    // before visualizarDuplicatas opens the query, and companies outside EMPRESAS_PERMITIDAS are
    // dropped.
    const QString colunas = QStringLiteral(
        "SELECT /*PRG# 9070*/ E.RAZAO_SOCIAL EMPRESA, E.ENDERECO || ' ' || E.NUMERO ENDERECO_EMPRESA, E.BAIRRO BAIRRO_EMPRESA,\n"
        "       E.CIDADE || '-' || E.UF || '             Fone ' || E.FONE CIDADE_FONE_EMPRESA,\n"
        "       'Insc. CNPJ: ' || E.CGC || '             Insc. Est.: ' || E.INSCRICAO_ESTADUAL CNPJ_INSC_EMPRESA,\n"
        "       N.NOTA_SAIDA NUMERO_FATURA, N.VALOR_TOTAL VALOR_FATURA, T.NUMERO_TITULO NUMERO_DUPLICATA, %1 VALOR_DUPLICATA,\n"
        "       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.DESCONTO, T.DATA_DESCONTO,\n"
        "       C.RAZAO_SOCIAL SACADO, C.ENDERECO || ' ' || C.NUMERO ENDERECO, C.CIDADE, C.UF, C.CEP, C.INSCRICAO_ESTADUAL,\n"
        "       KORVEL.FORMATA_CNPJ(C.CGC) CNPJ, N.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER, E.LOGOTIPO,\n"
        "       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à ' || E.RAZAO_SOCIAL\n"
        "       || '., ou à sua ordem na praça e vencimento acima indicados.' MENSAGEM\n"
        "  FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_FIN.ESPECIE_COBRANCA EC,\n"
        "       KORVEL_MAT.NOTA_SAIDA N, KORVEL_FIN.CLIENTE C, KORVEL_FIS.EMPRESA E\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
        "   AND %2\n"
        "   AND EC.ID_ESPECIE_COBRANCA (+) = T.ID_ESPECIE_COBRANCA\n"
        "   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
        "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "   AND E.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP)\n"
        "   AND N.SEQUENCIAL_NOTA_SAIDA IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 8)\n");
    Q_Duplicata = new TQuery(this);
    Q_Duplicata->setObjectName(QStringLiteral("Q_Duplicata"));
    Q_Duplicata->SetDatabaseName(QStringLiteral("Data_Base"));
    // The first half takes titles tied to an invoice, at the title's value; the second takes those
    // tied through the order alone, at the invoice's total. IS NULL keeps a relationship row from
    // appearing in both, as UNION ALL would not remove the repeat. The final ORDER BY sorts the
    // whole union, so it uses the column aliases.
    Q_Duplicata->SQL().SetText(colunas.arg(QStringLiteral("T.VALOR"), QStringLiteral("R.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA"))
                               + QStringLiteral("UNION ALL\n")
                               + colunas.arg(QStringLiteral("N.VALOR_TOTAL"),
                                             QStringLiteral("R.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO AND R.SEQUENCIAL_NOTA_SAIDA IS NULL"))
                               + QStringLiteral(" ORDER BY SACADO, NUMERO_FATURA, DATA_VENCIMENTO"));

    ppRpDuplicata = new TppReport(this);
    ppRpDuplicata->setObjectName(QStringLiteral("ppRpDuplicata"));
    ppRpDuplicata->ReportTitle = QStringLiteral("DUPLICATA DE VENDA MERCANTIL");
    ppRpDuplicata->DataSet = Q_Duplicata;
    ppRpDuplicata->DeviceType = QStringLiteral("Screen");
    ppRpDuplicata->PrintIfEmpty = false;
    // Set before PrintableRect is read, because w and h below have to be the area left inside the
    // margins.
    ppRpDuplicata->Page.TopMargin = ppRpDuplicata->Page.BottomMargin = ppRpDuplicata->Page.LeftMargin = ppRpDuplicata->Page.RightMargin = 6.35;
    const int w = ppRpDuplicata->PrintableRect().width();
    const int h = ppRpDuplicata->PrintableRect().height();
    auto* banda = ppRpDuplicata->CreateBand(rbDetail);
    banda->Name = QStringLiteral("ppDetailBand1");
    // One band takes nearly the full printable height, so each row of the query fills a page of
    // its own.
    banda->Height = h - 2;
    // Logos and amounts in words are not bound to a column. They are collected here so that
    // BeforePrint can fill them in both copies.
    QList<TQRImage*> logos;
    QList<TQRLabel*> extensos;
    // Two identical copies per page.
    for (int via = 0; via < 2; ++via) {
        // With h at 1000 the copies start at 0 and 500, and each frame is 488 high, which leaves a
        // gap of 12 for cutting between them.
        const int y0 = via * (h / 2);
        TQRBand* b = banda;
        caixa(b, 0, y0, w, h / 2 - 12);
        auto* logo = b->Add<TQRImage>();
        logo->Left = 4;
        logo->Top = y0 + 4;
        logo->Width = 90;
        logo->Height = 56;
        logo->Stretch = true;
        logos << logo;
        dado(b, Q_Duplicata, "EMPRESA", 100, y0 + 4, 420, 10)->Font = fonte(10, true);
        dado(b, Q_Duplicata, "ENDERECO_EMPRESA", 100, y0 + 24, 420, 7);
        dado(b, Q_Duplicata, "CIDADE_FONE_EMPRESA", 100, y0 + 38, 420, 7);
        dado(b, Q_Duplicata, "CNPJ_INSC_EMPRESA", 100, y0 + 52, 420, 7);
        rotulo(b, via == 0 ? QStringLiteral("1ª Via") : QStringLiteral("2ª Via"), w - 120, y0 + 4, 110, 9, true);
        rotulo(b, QStringLiteral("DATA DE EMISSÃO:"), w - 220, y0 + 30, 100, 7, true);
        dado(b, Q_Duplicata, "DATA_EMISSAO", w - 118, y0 + 30, 110, 8);
        const int yb = y0 + 76;
        // The four boxes of this row touch: 0 to 170, 170 to 390, 390 to 510, and 510 to the right
        // edge. Positions are absolute, so widening one means moving those after it and their
        // texts.
        caixa(b, 0, yb, 170, 44);
        rotulo(b, QStringLiteral("F A T U R A"), 4, yb + 2, 160, 7, true);
        dado(b, Q_Duplicata, "NUMERO_FATURA", 4, yb + 18, 70, 8);
        dado(b, Q_Duplicata, "VALOR_FATURA", 80, yb + 18, 86, 8, taLeftJustify, kMoeda);
        caixa(b, 170, yb, 220, 44);
        rotulo(b, QStringLiteral("D U P L I C A T A"), 174, yb + 2, 160, 7, true);
        dado(b, Q_Duplicata, "NUMERO_DUPLICATA", 174, yb + 18, 90, 8);
        dado(b, Q_Duplicata, "VALOR_DUPLICATA", 270, yb + 18, 110, 8, taLeftJustify, kMoeda);
        caixa(b, 390, yb, 120, 44);
        rotulo(b, QStringLiteral("VENCIMENTO"), 394, yb + 2, 110, 7, true);
        dado(b, Q_Duplicata, "DATA_VENCIMENTO", 394, yb + 18, 110, 8);
        caixa(b, 510, yb, w - 510, 44);
        rotulo(b, QStringLiteral("Para uso da Instituição Financeira"), 514, yb + 2, w - 518, 6);
        rotulo(b, QStringLiteral("Desconto de"), 4, yb + 50, 60, 7);
        dado(b, Q_Duplicata, "DESCONTO", 66, yb + 50, 80, 7, taLeftJustify, kMoeda);
        rotulo(b, QStringLiteral("até"), 150, yb + 50, 24, 7);
        dado(b, Q_Duplicata, "DATA_DESCONTO", 176, yb + 50, 90, 7);
        const int ys = yb + 70;
        // Filled left to right in two columns, with 16 between rows: entry 5 lands in the right
        // column at ys + 32. CIDADE appears twice because the place of payment is the client's
        // city. The loop's bound of 8 has to follow the length of this list.
        const std::pair<const char*, const char*> sacado[] = {{"Nome Sacado:", "SACADO"},  {"Endereço:", "ENDERECO"},
                                                              {"Município:", "CIDADE"},    {"Estado:", "UF"},
                                                              {"Cep:", "CEP"},             {"Praça Pagto.:", "CIDADE"},
                                                              {"Insc. CNPJ N°:", "CNPJ"},  {"Inscr. Est. N°:", "INSCRICAO_ESTADUAL"}};
        for (int i = 0; i < 8; ++i) {
            const int x = (i % 2) * (w / 2), y = ys + (i / 2) * 16;
            rotulo(b, QString::fromUtf8(sacado[i].first), x + 4, y, 80, 7, true);
            dado(b, Q_Duplicata, sacado[i].second, x + 86, y, w / 2 - 90, 7);
        }
        // Clear of the client's fields, whose fourth and last row starts at ys + 48.
        const int ye = ys + 70;
        rotulo(b, QStringLiteral("VALOR POR"), 4, ye, 70, 7, true);
        rotulo(b, QStringLiteral("EXTENSO"), 4, ye + 12, 70, 7, true);
        // Created blank; the text depends on the row and is set in BeforePrint.
        extensos << rotulo(b, QString(), 80, ye + 4, w - 84, 8);
        auto* mensagem = dado(b, Q_Duplicata, "MENSAGEM", 4, ye + 34, w - 8, 7);
        // The sentence includes the company's name and can exceed one line, so it wraps within a
        // fixed height of 30.
        mensagem->WordWrap = true;
        mensagem->Height = 30;
        rotulo(b, QStringLiteral("Em ______/_______/_______"), 4, ye + 80, 200, 7);
        rotulo(b, QStringLiteral("Data do Aceite"), 4, ye + 94, 200, 6);
        rotulo(b, QStringLiteral("____________________________"), 230, ye + 80, 200, 7);
        rotulo(b, QStringLiteral("Assinatura do Sacado"), 230, ye + 94, 200, 6);
        rotulo(b, QStringLiteral("____________________________"), 470, ye + 80, w - 474, 7);
        rotulo(b, QStringLiteral("Assinatura do emitente"), 470, ye + 94, w - 474, 6);
        dado(b, Q_Duplicata, "EMPRESA", 470, ye + 108, w - 474, 6);
    }
    // Runs before the band prints, when the query stands on the row being printed. The two lists
    // are captured by value because the locals of criaDuplicata are gone by then.
    banda->BeforePrint = [this, logos, extensos](TQRBand*, bool&) {
        // The amount in words, and the company's logo from its row.
        printing::TExtenso extenso;
        extenso.SetValue(Q_Duplicata->FieldByName(QStringLiteral("VALOR_DUPLICATA"))->AsFloat());
        for (TQRLabel* l : extensos)
            l->Caption = QStringLiteral("**") + extenso.Text() + QStringLiteral("**");
        // A new image for each row: when the logo is empty or unreadable it stays null and clears
        // the picture left by the previous row.
        QImage imagem;
        imagem.loadFromData(Q_Duplicata->FieldByName(QStringLiteral("LOGOTIPO"))->AsBytes());
        for (TQRImage* i : logos)
            i->Picture = imagem;
    };
}

// Closing first makes the query read the current selection again. An empty result ends here
// without opening a preview.
void TF_eDocImpressaoBoleto::visualizarDuplicatas()
{
    Q_Duplicata->Close();
    Q_Duplicata->Open();
    if (Q_Duplicata->IsEmpty())
        return;
    ppRpDuplicata->DeviceType = QStringLiteral("Screen");
    // Solta frees the preview when the function ends, also when Execute raises.
    auto* preview = CreateForm<framework::TF_Preview>(this);
    struct Solta {
        framework::TF_Preview* p;
        ~Solta() { p->Free(); }
    } solta{preview};
    preview->Execute(ppRpDuplicata);
}

} // namespace korvel::edoc
