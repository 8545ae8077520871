// The boleto run of the manager's dialog: the selected titles composed one by one on the boleto
// engine (or as the outside component's slip for the accounts marked for it), each PDF stored with
// its title, e-mailed and listed for the final merged print; and the direct laser print of the
// same titles, which stores nothing.
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"

#include "boleto/beCodigoBarra.h"
#include "boleto/beTitulo.h"
#include "boleto/slips/beBoletoSaida.h"
#include "edoc/U_eDoc.h"
#include "edoc/boleto_printing/U_BoletoComponente.h"
#include "edoc/boletos/U_ComposicaoBoleto.h"
#include "edoc/boletos/U_HomologacaoBoleto.h"
#include "edoc/boletos/U_LinhaBoleto.h"
#include "edoc/boletos/U_NossoNumeroBoleto.h"
#include "edoc/boletos/U_Rel_DivergenciaHomologacao.h"
#include "edoc/boletos/U_SelecaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QFile>
#include <QFileInfo>

namespace korvel::edoc {

using boletos::TComposicaoBoleto;
using boletos::TLinhaBoleto;
using namespace korvel::ui;

namespace {
namespace edocimpressaoboleto_geracao_local {

// Builds a query tied to dono and bound to Data_Base but leaves it closed. Callers bind the
// parameters and open it themselves, and a query needed only once must be deleted by its caller,
// as criaGeracao does.
TQuery* consultaDoDialogo(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

// A closed or empty query gives a default-constructed row, so DaLinhaAtual is never asked for a
// current row that does not exist. Callers may index the result without testing the query first.
TLinhaBoleto linhaDe(TQuery* q) { return q->Active() && !q->IsEmpty() ? TLinhaBoleto::DaLinhaAtual(*q) : TLinhaBoleto(); }

// Without a manager the name is empty, and that empty name is what ImprimeArquivo receives.
QString impressoraEscolhida() { return F_eDoc ? F_eDoc->impressoraEDocSelecionada() : QString(); }

// The selection of the invoice-linked design: the manager showing one of its invoice views.
bool managerNaNota(bool tambemNFSe)
{
    // The NFSe tab counts only when tambemNFSe is set. With that tab alone visible, GerarBoleto
    // (which passes true) takes sql_boleto_avulso, while the laser print (which passes false)
    // takes sql_boleto_laser. A null or hidden manager gives false for both.
    return F_eDoc && F_eDoc->isVisible() && (F_eDoc->TabSheetNFe->TabVisible() || (tambemNFSe && F_eDoc->TabSheetNFSe->TabVisible()));
}

} // namespace edocimpressaoboleto_geracao_local
} // namespace

// Has to run before any other generation method, because they use the queries and beBoleto without
// testing for null. The settings read here stay in the members, so a change in the database is not
// seen until this method runs again.
void TF_eDocImpressaoBoleto::criaGeracao()
{
    sql_boleto_laser = boletos::SqlBoletoLaser();
    sql_boleto_avulso = boletos::SqlBoletoAvulso();
    Q_Impressao_Boleto_Laser = edocimpressaoboleto_geracao_local::consultaDoDialogo(this, QStringLiteral("Q_Impressao_Boleto_Laser"), sql_boleto_laser);
    Q_Parametros = edocimpressaoboleto_geracao_local::consultaDoDialogo(this, QStringLiteral("Q_Parametros"),
                                     QStringLiteral("SELECT VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, DESCONTO_ABATIMENTO_BOLETO FROM KORVEL_VEN.PARAMETROS"
                                                    " WHERE CODIGO_EMPRESA = :codigo_empresa"));
    Q_ParametrosFinanceiro = edocimpressaoboleto_geracao_local::consultaDoDialogo(this, QStringLiteral("Q_ParametrosFinanceiro"),
                                               QStringLiteral("SELECT IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX FROM KORVEL_FIN.PARAMETROS"
                                                              " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    beBoleto = std::make_unique<TbeTitulo>();
    // Read once and freed at once, so it needs no object name. A configuration table without rows
    // leaves Metodo_Faturamento empty.
    auto faturamento = edocimpressaoboleto_geracao_local::consultaDoDialogo(this, QString(), QStringLiteral("SELECT CALCULO_FATURAMENTO FROM KORVEL.CONFIG_KORVEL"));
    faturamento->Open();
    Metodo_Faturamento = faturamento->IsEmpty() ? QString() : VarToStr(faturamento->Fields(0)->Value());
    delete faturamento;
    // One variant serves both settings, so the first value must be copied into Calculo_Mora before
    // the second lookup fills v again.
    Variant v;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("calculo_mora"), v);
    Calculo_Mora = VarToStr(v);
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("calculo_multa"), v);
    Calculo_Multa = VarToStr(v);
}

// Prepares the selection text and criterion, then opens it; PreparaSelecaoBoleto has to come
// before Open. An empty selection goes to erro here, because the steps that follow read fields of
// the current row at once.
void TF_eDocImpressaoBoleto::abreSelecao(const QString& desenho, bool notas, int OpcaoValor, TDateTime DataBase)
{
    boletos::PreparaSelecaoBoleto(*Q_Impressao_Boleto_Laser, desenho, notas ? boletos::TCriterioBoleto::Notas : boletos::TCriterioBoleto::Titulos,
                                  OpcaoValor, DataBase);
    Q_Impressao_Boleto_Laser->Open();
    if (Q_Impressao_Boleto_Laser->IsEmpty())
        erro(QStringLiteral("Não há boletos a serem impressos!"));
}

// Moves to the first row and tests the bank and the account of that row alone; later rows are not
// examined here. The cursor stays on the first row, and both callers rewind again before their own
// loops.
void TF_eDocImpressaoBoleto::confereBancoEConta()
{
    TQuery* q = Q_Impressao_Boleto_Laser;
    q->First();
    if (q->FieldByName(QStringLiteral("CODIGO_BANCO"))->IsNull())
        erro(QStringLiteral("O título referente a nota ") + q->FieldByName(QStringLiteral("nota_saida"))->AsString()
             + QStringLiteral(" não esta relacionado a nenhum banco!"));
    if (q->FieldByName(QStringLiteral("Conta_Corrente_Default"))->IsNull())
        erro(QStringLiteral("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
}

void TF_eDocImpressaoBoleto::abreParametros()
{
    // The merge of the run's PDFs is the module's own: there is no library to load or register.
    TQuery* q = Q_Impressao_Boleto_Laser;
    // The company of the first row decides the parameters for the run. GerarBoleto keeps both
    // queries as opened here, while the laser print reopens the financial one for each title. Each
    // query is closed before its parameter changes, so that Open fetches the new company's row.
    q->First();
    const Variant empresa = q->FieldByName(QStringLiteral("codigo_empresa"))->Value();
    Q_ParametrosFinanceiro->Close();
    Q_ParametrosFinanceiro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    Q_ParametrosFinanceiro->Open();
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa);
    Q_Parametros->Open();
}

// Takes the title from the current row, so the selection must be open and standing on the wanted
// title.
QString TF_eDocImpressaoBoleto::GerarNossoNumero()
{
    return boletos::GerarNossoNumero(Q_Impressao_Boleto_Laser->FieldByName(QStringLiteral("sequencial_titulo_receber"))->Value());
}

// Composes one title on the shared beBoleto and also fills members as it goes: Seq_Titulo, the
// bank and account fields, the our-number and the observation values. GravarBoletoGerado relies on
// Seq_Titulo, so it must follow the call for the same title. A null pdf means composing only, and
// mensagem is then left untouched; with a pdf, mensagem may still be null.
TComposicaoBoleto TF_eDocImpressaoBoleto::comporTitulo(const TLinhaBoleto& t, int OpcaoValor, bool direta, const QString& Origem, QString* pdf,
                                                       QStringList* mensagem)
{
    // 8.5: the title's bank and accounts, its our-number and the range it is drawn from.
    Seq_Titulo = t.Numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    Codigo_Banco = t.Numero(QStringLiteral("CODIGO_BANCO"));
    Banco_Correspondente = t[QStringLiteral("BANCO_CORRESPONDENTE")];
    conta_correspondente = t[QStringLiteral("seq_conta_correspondente")];
    const TLinhaBoleto agencia = boletos::CarregaAgenciaBoleto(t[QStringLiteral("seq_conta_corrente_default")], conta_correspondente);
    // A correspondent bank takes over the numbering. With CODIGO_BANCO 10 and BANCO_CORRESPONDENTE
    // 20, banco_NN becomes 20 and the account is seq_conta_correspondente; with a null
    // correspondent they are 10 and the default account. Codigo_Banco stays 10 in both cases.
    const bool temCorrespondente = !Banco_Correspondente.IsNull();
    banco_NN = temCorrespondente ? TLinhaBoleto::NumeroDe(Banco_Correspondente) : Codigo_Banco;
    sequencial_conta = temCorrespondente ? TLinhaBoleto::NumeroDe(conta_correspondente) : t.Numero(QStringLiteral("seq_conta_corrente_default"));
    // A range already exhausted refuses the title before a number is drawn beyond it.
    NumeroBoletoTitulo = boletos::AtribuiNossoNumero(t[QStringLiteral("SEQUENCIAL_TITULO_RECEBER")], Variant(banco_NN), Variant(sequencial_conta));

    boletos::TParametrosComposicao p;
    p.Metodo_Faturamento = Metodo_Faturamento;
    p.Calculo_Mora = Calculo_Mora;
    p.Banco_Correspondente = Banco_Correspondente;
    p.OpcaoValor = OpcaoValor;
    p.DescontoAbatimentoBoleto = edocimpressaoboleto_geracao_local::linhaDe(Q_Parametros)[QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")];
    // Tells a company with no financial parameter row apart from one whose row has an empty
    // column, which linhaDe alone cannot show.
    p.TemParametrosFinanceiro = Q_ParametrosFinanceiro->Active() && !Q_ParametrosFinanceiro->IsEmpty();
    p.ImprimeComprovanteEntrega = edocimpressaoboleto_geracao_local::linhaDe(Q_ParametrosFinanceiro)[QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA")];
    p.ImpressaoDireta = direta;
    // The observation is looked up under the correspondent bank when there is one, yet the account
    // passed along is still the title's default account.
    const Variant bancoObservacao = temCorrespondente ? Banco_Correspondente : t[QStringLiteral("CODIGO_BANCO")];
    const TLinhaBoleto observacao = boletos::CarregaObservacaoBanco(bancoObservacao, t[QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")]);
    const boletos::TDadosObservacao dados = boletos::CarregaDadosObservacao(t[QStringLiteral("SEQUENCIAL_TITULO_RECEBER")]);
    // The same beBoleto serves every title of the run. Whatever is drawn from it, by GerarPDF, the
    // bar code or Visualizar, has to be taken before the next title is composed.
    TComposicaoBoleto r = boletos::ComporBoleto(*beBoleto, t, NumeroBoletoTitulo, p, boletos::CarregaDadosCedente(t[QStringLiteral("EMPRESA_LOCAL")]),
                                                agencia, observacao, dados);
    ObservacaoValorAbatimento = r.ObservacaoValorAbatimento;
    ObservacaoDiasProtesto = r.ObservacaoDiasProtesto;
    // A direct print leaves these three texts as they were; only GerarBoleto reads them, for the
    // homologation check that follows the composition.
    if (!direta) {
        V_DadosAgenciaBoleto = r.V_DadosAgenciaBoleto;
        V_PostoAgencia = r.V_PostoAgencia;
        V_ObservacaoBoleto = r.V_ObservacaoBoleto;
    }
    // The caller that passes no pdf shows the slip straight from beBoleto, so the composition is
    // all it needs.
    if (!pdf)
        return r;

    if (t.Numero(QStringLiteral("UTILIZA_COBREBEMX")) == 1) {
        // The component's slip, rendered by our own renderer with the engine's bar code and line.
        QString nossoNumero = NumeroBoletoTitulo;
        // The first character is dropped from a copy, for the component's slip only: "14000000001"
        // becomes "4000000001" there, while NumeroBoletoTitulo keeps the full number.
        if (qint64(Codigo_Banco) == 104)
            nossoNumero.remove(0, 1);
        TParametrosComponente pc;
        pc.CaminhoImagens = edocimpressaoboleto_geracao_local::linhaDe(Q_ParametrosFinanceiro)[QStringLiteral("CAMINHO_IMAGENS_COBREBEMX")];
        pc.Calculo_Mora = Calculo_Mora;
        pc.Calculo_Multa = Calculo_Multa;
        pc.DescontoAbatimentoBoleto = p.DescontoAbatimentoBoleto;
        // The template belongs to the title's own bank, not to the correspondent. A bank without
        // one gives a null HtmlTemplate.
        auto html = boletos::ConsultaBoleto(QStringLiteral("SELECT HTML_BOLETO_COBREBEMX FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = :CODIGO_BANCO"
                                                           " AND HTML_BOLETO_COBREBEMX IS NOT NULL"));
        html->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetValue(t[QStringLiteral("CODIGO_BANCO")]);
        html->Open();
        pc.HtmlTemplate = html->IsEmpty() ? Variant() : html->Fields(0)->Value();
        // The time of day is cut off, so the component works with a whole date.
        pc.Hoje = DateOf(ui::Now());
        TContaCorrenteComponente conta;
        try {
            conta = ComporBoletoComponente(t, agencia, observacao, dados, nossoNumero, pc);
        } catch (const Exception& e) {
            // Only the missing image folder message is altered: outside the receivable screen it
            // gets one trailing space. Other messages pass to erro unchanged.
            const bool semPasta = e.Message().startsWith(QStringLiteral("É necessário informar o caminho das imagens"));
            erro(semPasta && !ImpressaoBoletoPelaTelaTituloReceber ? e.Message() + QLatin1Char(' ') : e.Message());
        }
        // front() needs at least one document, so this line depends on a composition that
        // succeeded. The reference points into conta, which must therefore live until the
        // rendering and the instruction split are done.
        const TDocumentoCobranca& documento = conta.DocumentosCobranca.front();
        *pdf = MontarNomeArquivoPDF(*beBoleto);
        RenderizarBoletoComponente(conta, documento, r.LinhaDigitavel, beBoleto->CodigoBarra()->Codigo, *pdf);
        // The split on line breaks is undone by the join in GravarBoletoGerado, so the stored full
        // message has the same lines as the slip.
        if (mensagem)
            *mensagem = documento.InstrucoesCaixa.split(QLatin1Char('\n'));
        return r;
    }
    // GerarPDF needs a list to fill even when the caller wants none, hence the local one.
    QStringList instrucoes;
    *pdf = GerarPDF(*beBoleto, QStringLiteral("X"), Origem, instrucoes);
    if (mensagem)
        *mensagem = instrucoes;
    return r;
}

// Reads the PDF before touching the database, then either inserts a boleto and updates its title,
// or updates the protest-register item. It works on Seq_Titulo and the current row of the
// selection, so it belongs right after comporTitulo for that title. Failures leave as exceptions,
// which GerarBoleto turns into a message.
void TF_eDocImpressaoBoleto::GravarBoletoGerado(const QString& ArquivoPDF, const TComposicaoBoleto& c, const QStringList& Mensagem,
                                                const QString& Origem, const QString& Justificativa)
{
    QFile f(ArquivoPDF);
    const QByteArray pdf = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // A file that cannot be opened and a file of zero bytes both end here, before a transaction is
    // started.
    if (pdf.isEmpty())
        throw Exception(QStringLiteral("Não foi possível ler o boleto gerado ") + QFileInfo(ArquivoPDF).fileName());
    const QString nome = QFileInfo(ArquivoPDF).fileName();
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // The boleto and its title's typed line go in together, so no title keeps one without the other.
    const bool propria = db && !db->InTransaction();
    // A transaction is started only when none is open. If the caller already has one, commit and
    // rollback stay with the caller, who learns of a failure from the rethrown exception.
    if (propria)
        db->StartTransaction();
    try {
        // Shared by both statements, which each name all eight parameters. Index 0 goes to L1 and
        // index 7 to L8, so Instrucoes must hold at least eight entries.
        auto linhas = [&](TQuery& q) {
            for (int i = 0; i < 8; ++i)
                q.ParamByName(QStringLiteral("L%1").arg(i + 1))->SetAsString(c.Instrucoes[size_t(i)]);
        };
        // With no register item, each call inserts a new row, so a title may gather several stored
        // boletos. With an item, its single row is overwritten and the title's own typed line is
        // left alone.
        if (ID_SERASA_PEFIN_ITEM == 0) {
            auto ins = boletos::ConsultaBoleto(QStringLiteral(
                "INSERT INTO KORVEL_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, BOLETO_IMPRESSO,"
                " USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4,"
                " LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8, MENSAGEM_COMPLETA, JUSTIFICATIVA)"
                " VALUES (KORVEL_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQ, :NOME, :PDF, USER, SYSDATE, :ORIGEM, :VALOR, :L1, :L2, :L3, :L4,"
                " :L5, :L6, :L7, :L8, :MENSAGEM, :JUSTIFICATIVA)"));
            ins->ParamByName(QStringLiteral("SEQ"))->SetAsFloat(Seq_Titulo);
            ins->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
            ins->ParamByName(QStringLiteral("PDF"))->SetAsBlob(pdf);
            ins->ParamByName(QStringLiteral("ORIGEM"))->SetAsString(Origem);
            // Comes from the selection, not from the composition, so the cursor must still be on
            // the title just composed.
            ins->ParamByName(QStringLiteral("VALOR"))->SetValue(Q_Impressao_Boleto_Laser->FieldByName(QStringLiteral("VALOR"))->Value());
            linhas(*ins);
            ins->ParamByName(QStringLiteral("MENSAGEM"))->SetAsString(Mensagem.join(QLatin1Char('\n')));
            ins->ParamByName(QStringLiteral("JUSTIFICATIVA"))->SetAsString(Justificativa);
            ins->ExecSQL();
            auto upd = boletos::ConsultaBoleto(QStringLiteral(
                "UPDATE KORVEL_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ"));
            upd->ParamByName(QStringLiteral("LINHA"))->SetAsString(c.LinhaDigitavel);
            upd->ParamByName(QStringLiteral("SEQ"))->SetAsFloat(Seq_Titulo);
            upd->ExecSQL();
        } else {
            auto upd = boletos::ConsultaBoleto(QStringLiteral(
                "UPDATE KORVEL_FIN.SERASA_PEFIN_ITEM SET BOLETO_IMPRESSO = :PDF, NOME_ARQUIVO = :NOME, LINHA_DIGITAVEL = :LINHA,"
                " LINHA_INSTRUCAO_1 = :L1, LINHA_INSTRUCAO_2 = :L2, LINHA_INSTRUCAO_3 = :L3, LINHA_INSTRUCAO_4 = :L4, LINHA_INSTRUCAO_5 = :L5,"
                " LINHA_INSTRUCAO_6 = :L6, LINHA_INSTRUCAO_7 = :L7, LINHA_INSTRUCAO_8 = :L8, LOCAL_PAGAMENTO = :LOCAL"
                " WHERE ID_SERASA_PEFIN_ITEM = :ID"));
            upd->ParamByName(QStringLiteral("PDF"))->SetAsBlob(pdf);
            upd->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
            upd->ParamByName(QStringLiteral("LINHA"))->SetAsString(c.LinhaDigitavel);
            linhas(*upd);
            // Longer text is cut rather than refused: of 85 characters the first 70 are stored.
            upd->ParamByName(QStringLiteral("LOCAL"))->SetAsString(c.LocalPagamento.left(70));
            upd->ParamByName(QStringLiteral("ID"))->SetAsFloat(ID_SERASA_PEFIN_ITEM);
            upd->ExecSQL();
            // An update that matches no row is not an error to the database. Raising one here
            // keeps the caller from treating the boleto as stored.
            if (upd->RowsAffected() == 0)
                throw Exception(QStringLiteral("Item de negativação %1 não encontrado").arg(qint64(ID_SERASA_PEFIN_ITEM)));
        }
        if (propria)
            db->Commit();
    } catch (...) {
        // InTransaction is asked again because a failing Commit also lands here and may already
        // have ended the transaction.
        if (propria && db->InTransaction())
            db->Rollback();
        // Rethrown as it came, so GerarBoleto can still tell EAbort from other failures.
        throw;
    }
}

// Walks the selection title by title: decides on listing and e-mail, reuses or composes the PDF,
// stores and notifies, and at the end merges the listed files. Origem "A" selects by invoice,
// anything else by title. A failure to store ends the run at that title and skips the final print;
// SomenteLinhaDigitavel only switches off the authorisation check here.
bool TF_eDocImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, TDateTime DataBase,
                                         const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel)
{
    QStringList impressao;
    bool resultado = true, listar = false, imprimirNoFim = false, enviar = false;
    VDivergenciaHomologacao = false;
    const bool notas = Origem == QLatin1String("A");
    abreSelecao(edocimpressaoboleto_geracao_local::managerNaNota(true) ? sql_boleto_avulso : sql_boleto_laser, notas, OpcaoValor, DataBase);
    TQuery* q = Q_Impressao_Boleto_Laser;
    // Tested on the row the selection opens on. A supplier authorisation code there skips the bank
    // and account check for the run.
    if (q->FieldByName(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO"))->AsString().trimmed().isEmpty())
        confereBancoEConta();
    // A title of an invoice not authorised refuses the run before any boleto is made, so a refused
    // run leaves nothing of itself behind.
    if (!SomenteLinhaDigitavel)
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->AsString() != QLatin1String("A"))
                erro(QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"));
    abreParametros();

    for (q->First(); !q->Eof(); q->Next()) {
        const TLinhaBoleto t = TLinhaBoleto::DaLinhaAtual(*q);
        const double seq = t.Numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
        // 8.2
        if (notas && Enviar && t.Numero(QStringLiteral("NAO_EMITE_BOLETO_FATURAMENTO")) == 1) {
            // Such a title still gets its boleto generated and stored; it is only kept off the
            // print list, and the notification call receives false.
            listar = enviar = false;
        } else if (EnviaBoletoApenasSeNaoExistir == 1) {
            // A count of 0 lists the title for printing; a count of 2 leaves it off the list. The
            // e-mail choice does not depend on the count and follows Enviar.
            auto existe = boletos::ConsultaBoleto(
                QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQ_BOLETO"));
            existe->ParamByName(QStringLiteral("SEQ_BOLETO"))->SetAsFloat(seq);
            existe->Open();
            listar = imprimirNoFim = existe->Fields(0)->AsInteger() == 0;
            enviar = Enviar;
        } else if (EnviaBoletoApenasSeNaoExistir == 0) {
            listar = imprimirNoFim = true;
            enviar = Enviar;
        }
        // 8.3
        V_DadosAgenciaBoleto.clear();
        // A reused boleto never passes through comporTitulo, so without this clearing the texts of
        // the previous title would remain.
        V_PostoAgencia.clear();
        V_ObservacaoBoleto.clear();
        // With a supplier authorisation code the stored boleto is looked for even when the caller
        // asked to regenerate; a new one is made only if none can be loaded.
        if (!t.Texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty())
            regerar = false;
        // 8.4: a stored boleto is reused.
        QString arquivo = regerar ? QString() : carregarBoleto(seq);
        // carregarBoleto also answers empty when loading fails, so that case takes the generating
        // branch as well.
        if (!arquivo.isEmpty()) {
            // Only operation "N" notifies the client about a reused boleto. Under any other
            // operation the file is merely a candidate for the print list.
            if (Operacao == QLatin1String("N")) {
                if (GerarNotificacaoEnvioBoleto(seq, enviar)) {
                    resultado = true;
                } else {
                    imprimirNoFim = regerar = false;
                    resultado = false;
                }
            } else {
                resultado = true;
            }
        } else {
            // 8.5-8.7
            QString pdf;
            QStringList mensagem;
            const TComposicaoBoleto c = comporTitulo(t, OpcaoValor, false, Origem, &pdf, &mensagem);
            // The check comes after the composition because it reads the agency and observation
            // texts that comporTitulo has just filled. The PDF therefore already exists when a
            // divergence is found.
            if (ImpressaoBoletoPelaTelaTituloReceber) {
                const TLinhaBoleto financeiro = edocimpressaoboleto_geracao_local::linhaDe(Q_ParametrosFinanceiro), parametros = edocimpressaoboleto_geracao_local::linhaDe(Q_Parametros);
                boletos::ValidaHomologacaoBoleto(&t, financeiro, parametros, V_ObservacaoBoleto, V_PostoAgencia, V_DadosAgenciaBoleto);
                const Variant conta = boletos::ContaHomologacao(t);
                if (boletos::ExisteDivergenciaHomologacao(conta, t[QStringLiteral("ID_ESPECIE_COBRANCA")])) {
                    VDivergenciaHomologacao = true;
                    MessageDlg(QStringLiteral("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"),
                               mtError, {mbOK});
                    auto* relatorio = CreateForm<boletos::TF_Rel_DivergenciaHomologacao>(this);
                    // Frees the report form when the block is left, even if printing the report
                    // throws.
                    struct Solta {
                        boletos::TF_Rel_DivergenciaHomologacao* f;
                        ~Solta() { f->Free(); }
                    } solta{relatorio};
                    relatorio->Pr_ImprimeDivergenciaHomologacao(conta, t[QStringLiteral("ID_ESPECIE_COBRANCA")]);
                }
            }
            if (VDivergenciaHomologacao) {
                // Nothing is stored for a divergent title. Its temporary PDF goes, and arquivo
                // stays empty, which keeps it off the print list.
                QFile::remove(pdf);
            } else {
                try {
                    // Storing comes first because the invoice path notifies without a file path
                    // and so depends on the stored boleto.
                    GravarBoletoGerado(pdf, c, mensagem, Origem, Justificativa);
                    resultado = true;
                    // By title, the fresh PDF is handed over and the outcome of the notification
                    // is not looked at. By invoice, a failed notification cancels the final print
                    // and makes the result false.
                    if (!notas) {
                        GerarNotificacaoEnvioBoleto(seq, pdf, enviar);
                    } else if (!GerarNotificacaoEnvioBoleto(seq, enviar)) {
                        imprimirNoFim = false;
                        resultado = false;
                    }
                } catch (const EAbort&) {
                    // An abort goes straight to the caller without a message. This handler has to
                    // stay ahead of the general one, which would otherwise report it as a failure.
                    throw;
                } catch (const std::exception& e) {
                    // The title's boleto was not stored: said as such, and the run ends here.
                    QFile::remove(pdf);
                    const QString texto = QStringLiteral("Falha ao gravar o boleto do título ") + t.Texto(QStringLiteral("NUMERO_TITULO"))
                                          + QStringLiteral(": ") + ExceptionMessage(e);
                    // The receivable screen gets the failure as an exception. Otherwise it goes to
                    // the manager's log in red, or to a dialog when there is no manager, and the
                    // run answers false.
                    if (ImpressaoBoletoPelaTelaTituloReceber)
                        throw Exception(texto);
                    if (F_eDoc)
                        F_eDoc->exibirLog(texto, QColor(Qt::red));
                    else
                        MessageDlg(texto, mtError, {mbOK});
                    return false;
                }
                // From here a new boleto and a reused one are treated alike by the listing step.
                arquivo = pdf;
            }
        }
        // 8.8
        if (listar && !arquivo.isEmpty())
            impressao << arquivo;
    }
    // A nonzero Faturamento leaves the files unprinted, and the result then comes from the titles
    // themselves. When the merge does run, its outcome becomes the result.
    if (imprimirNoFim && Faturamento == 0)
        resultado = ImprimeBoletosGerados(impressao);
    return resultado;
}

// Selects by invoice, with value option 0 and the server's date. Imprimir 0 shows each slip, on
// the engine's own viewer or, for component accounts, as an opened PDF; any other value prints
// each PDF separately, with no merge.
void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(QObject*)
{
    abreSelecao(edocimpressaoboleto_geracao_local::managerNaNota(false) ? sql_boleto_avulso : sql_boleto_laser, true, 0, U_Rotinas_BD::RetornaDataServidor());
    confereBancoEConta();
    abreParametros();
    TQuery* q = Q_Impressao_Boleto_Laser;
    for (q->First(); !q->Eof(); q->Next()) {
        const TLinhaBoleto t = TLinhaBoleto::DaLinhaAtual(*q);
        // Titles of one selection may belong to different companies, and comporTitulo reads the
        // receipt option and image folder from this query, so it must be reopened before the
        // composition.
        Q_ParametrosFinanceiro->Close();
        Q_ParametrosFinanceiro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(t[QStringLiteral("codigo_empresa")]);
        Q_ParametrosFinanceiro->Open();
        QString pdf;
        const bool componente = t.Numero(QStringLiteral("UTILIZA_COBREBEMX")) == 1;
        // Only an engine slip that will just be viewed goes without a PDF. A component slip needs
        // the file even for viewing, since Visualizar draws from beBoleto alone.
        comporTitulo(t, 0, true, QStringLiteral("A"), componente || Imprimir != 0 ? &pdf : nullptr, nullptr);
        if (Imprimir == 0 && !componente) {
            Visualizar(*beBoleto);
            continue;
        }
        if (Imprimir == 0) {
            // The file is left on disk, because the program that opened it may still be reading
            // it.
            if (!U_Rotinas_BD::AbreArquivo(pdf))
                erro(QStringLiteral("Não foi possível abrir o boleto do título ") + t.Texto(QStringLiteral("NUMERO_TITULO")));
            continue;
        }
        // Printed as a file on the chosen printer; the file is nobody's once the spooler has it.
        const bool ok = U_Rotinas_BD::ImprimeArquivo(pdf, edocimpressaoboleto_geracao_local::impressoraEscolhida());
        // Removed before ok is tested, so a failed print leaves no temporary file either.
        QFile::remove(pdf);
        if (!ok)
            erro(QStringLiteral("Não foi possível imprimir o boleto do título ") + t.Texto(QStringLiteral("NUMERO_TITULO")));
    }
}

} // namespace korvel::edoc
