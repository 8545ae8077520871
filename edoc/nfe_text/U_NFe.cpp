// The generator's frame: the company's parameters, the chosen invoices, the loop over the header
// rows, the log rows, the file, the list of invoices without text, the conference copy and the
// web emitter.
#include "edoc/nfe_text/U_NFe.h"

#include "edoc/nfe_text/nfe_consultas.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/files.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace korvel::edoc {

TF_NFe* F_NFe = nullptr;

using namespace korvel::ui;

namespace {

namespace txt {
const QString Titulo = QStringLiteral(" Nota Fiscal Eletrônica");
const QString BuscandoUma = QStringLiteral("Buscando dados da Nota Fiscal");
const QString BuscandoVarias = QStringLiteral("Buscando dados das Notas Fiscais");
const QString Montando = QStringLiteral("Montando estrutura do arquivo NFe");
const QString Gravando = QStringLiteral("Gravando arquivo NFe");
// The Erro texts down to ErroReferenciadas are prefixes for etapaComPrefixo, which puts the cause
// on the next line; ErroArquivo is joined by hand to the file name.
const QString ErroNotas = QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s): ");
const QString ErroLog = QStringLiteral(" - Erro ao registro de log: ");
const QString ErroAdicionais = QStringLiteral(" - Erro ao selecionar as informações adicionais da nota: ");
const QString ErroReferenciadas = QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s) referenciada(s): ");
const QString ReferenciaDS = QStringLiteral("Entrada devolução referente a:");
const QString ReferenciaDevolucaoA = QStringLiteral("Saída devolução referente a:");
const QString ReferenciaComplementoA = QStringLiteral("Nota Complementar referente a:");
const QString ErroArquivo = QStringLiteral(" - Erro ao salvar o arquivo: ");
const QString Verifique = QStringLiteral("Verifique se o caminho %1 está acessível.");
const QString Sucesso = QStringLiteral("Arquivo %1 gerado com sucesso!\nSalvo em: %2");
const QString Transmitir = QStringLiteral("NF-e(s) gerada(s) com sucesso!\nDeseja transmití-la(s)?");
const QString TipoDesconhecido = QStringLiteral("Tipo de nota fiscal %1 desconhecido.");
const QString QuantidadeInvalida = QStringLiteral("Quantidade de notas inválida: %1 (até %2 por vez).");
} // namespace txt

// The query comes back closed and without SQL; its owner is dono.
TQuery* novaConsulta(QObject* dono, const char* nome)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    return q;
}

// Replaces the whole text of destino and leaves it closed, so a statement set earlier cannot mix
// with the new one.
void copia(TQuery* destino, const QStringList& sql)
{
    destino->Close();
    destino->SQL().Clear();
    for (const QString& linha : sql)
        destino->SQL().Add(linha);
}

// A step's failure becomes a failure of its own text, the step's prefix before the cause.
template <class F>
void etapaComPrefixo(const QString& prefixo, F&& f)
{
    // The EAbort handler stands first so that an abort passes through as it is, without a prefix
    // that would turn it into an error message.
    try {
        f();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(prefixo + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

// Characters a file name cannot hold on the workstation.
QString semProibidos(QString texto)
{
    // The characters are dropped, not replaced: "a/b:c" becomes "abc".
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        texto.remove(c);
    return texto;
}

// The kinds whose keys are outgoing invoices keep their texts in the outgoing log table.
bool tipoSaida(const QString& tpnf)
{
    // The other kinds (DS, FE, ES, EC) are logged as incoming. The choice made here decides both
    // the table and the key column in gravaLog.
    return tpnf == QLatin1String("F") || tpnf == QLatin1String("A") || tpnf == QLatin1String("DE");
}

// The additional text's limit, before and after the referenced invoices join it.
constexpr int kLimiteAdicional = 4344;
// gerarNFe checks this before anything else because selecionaNotas and preparaConsultas end in a
// catch-all branch: an unknown code would otherwise be treated there like EC. A new kind has to be
// added here as well as in those branches.
bool tipoConhecido(const QString& tpnf)
{
    static const QStringList tipos = {"F", "A", "DE", "DS", "FE", "ES", "EC"};
    return tipos.contains(tpnf);
}

} // namespace

// Builds the window and the queries once. Most queries get their SQL here and serve as templates
// or fixed lookups; Q_NF, Q_NFItem and Q_NF_Referenciadas stay without text until preparaConsultas
// fills them for the kind being generated.
TF_NFe::TF_NFe(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_NFe"));
    SetCaption(txt::Titulo);
    SetPosition(poScreenCenter);
    SetBorderIcons(biSystemMenu);
    SetClientSize(364, 118);

    auto rotulo = [this](const char* nome, const QString& texto, int y) {
        auto* l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(texto);
        l->SetBounds(16, y, 330, 16);
        // The step labels start hidden; etapa shows each one when its step begins.
        l->SetVisible(false);
        return l;
    };
    lblBuscandoNFs = rotulo("lblBuscandoNFs", txt::BuscandoUma, 12);
    lblMontandoNFe = rotulo("lblMontandoNFe", txt::Montando, 32);
    lblGravandoNFe = rotulo("lblGravandoNFe", txt::Gravando, 52);
    GaugeProgressao = new TProgressBar(this);
    GaugeProgressao->setObjectName(QStringLiteral("GaugeProgressao"));
    GaugeProgressao->SetBounds(16, 80, 330, 20);
    GaugeProgressao->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));

    Q_NF = novaConsulta(this, "Q_NF");
    Q_NFItem = novaConsulta(this, "Q_NFItem");
    Q_NF_Referenciadas = novaConsulta(this, "Q_NF_Referenciadas");
    Q_NF_EntradaSuprimento = novaConsulta(this, "Q_NF_EntradaSuprimento");
    copia(Q_NF_EntradaSuprimento, nfe_sql::Q_NF_EntradaSuprimento());
    Q_NFItem_EntradaSuprimento = novaConsulta(this, "Q_NFItem_EntradaSuprimento");
    copia(Q_NFItem_EntradaSuprimento, nfe_sql::Q_NFItem_EntradaSuprimento());
    Q_NF_Cooperados = novaConsulta(this, "Q_NF_Cooperados");
    copia(Q_NF_Cooperados, nfe_sql::Q_NF_Cooperados());
    Q_NFItem_Cooperados = novaConsulta(this, "Q_NFItem_Cooperados");
    copia(Q_NFItem_Cooperados, nfe_sql::Q_NFItem_Cooperados());
    Q_NF_DevolucaoSaida = novaConsulta(this, "Q_NF_DevolucaoSaida");
    copia(Q_NF_DevolucaoSaida, nfe_sql::Q_NF_DevolucaoSaida());
    Q_NFItem_DevolucaoSaida = novaConsulta(this, "Q_NFItem_DevolucaoSaida");
    copia(Q_NFItem_DevolucaoSaida, nfe_sql::Q_NFItem_DevolucaoSaida());
    Q_NF_ReferenciadasDevSaida = novaConsulta(this, "Q_NF_ReferenciadasDevSaida");
    copia(Q_NF_ReferenciadasDevSaida, nfe_sql::Q_NF_ReferenciadasDevSaida());
    Q_NF_DevolucaoEntrada = novaConsulta(this, "Q_NF_DevolucaoEntrada");
    copia(Q_NF_DevolucaoEntrada, nfe_sql::Q_NF_DevolucaoEntrada());
    Q_NFItem_DevolucaoEntrada = novaConsulta(this, "Q_NFItem_DevolucaoEntrada");
    copia(Q_NFItem_DevolucaoEntrada, nfe_sql::Q_NFItem_DevolucaoEntrada());
    Q_NF_ReferenciadasDevEntrada = novaConsulta(this, "Q_NF_ReferenciadasDevEntrada");
    copia(Q_NF_ReferenciadasDevEntrada, nfe_sql::Q_NF_ReferenciadasDevEntrada());
    Q_infCpl = novaConsulta(this, "Q_infCpl");
    copia(Q_infCpl, nfe_sql::Q_infCpl());
    // Q_Selecao, Q_SelecaoCliente, Q_SelecaoFornecedor and Q_SelecaoSaidaCliente are alternatives
    // for selecionaNotas, which reads the same fields (NUMERO, SERIE, DESTINATARIO) from whichever
    // it picks. Their statements must keep those names and the SEQUENCIAL_NOTA parameter.
    Q_Selecao = novaConsulta(this, "Q_Selecao");
    copia(Q_Selecao, nfe_sql::SelecaoNotaEntrada());
    Q_SelecaoCliente = novaConsulta(this, "Q_SelecaoCliente");
    copia(Q_SelecaoCliente, nfe_sql::SelecaoNotaEntradaCliente());
    Q_SelecaoFornecedor = novaConsulta(this, "Q_SelecaoFornecedor");
    copia(Q_SelecaoFornecedor, nfe_sql::SelecaoNotaSaidaFornecedor());
    Q_NF_Faturamento = novaConsulta(this, "Q_NF_Faturamento");
    copia(Q_NF_Faturamento, nfe_sql::Q_NF_Faturamento());
    Q_NFItem_Faturamento = novaConsulta(this, "Q_NFItem_Faturamento");
    copia(Q_NFItem_Faturamento, nfe_sql::Q_NFItem_Faturamento());
    Q_Titulo = novaConsulta(this, "Q_Titulo");
    copia(Q_Titulo, nfe_sql::Q_Titulo());
    Q_SelecaoSaidaCliente = novaConsulta(this, "Q_SelecaoSaidaCliente");
    copia(Q_SelecaoSaidaCliente, nfe_sql::SelecaoNotaSaidaCliente());
    Q_NF_Avulsa = novaConsulta(this, "Q_NF_Avulsa");
    copia(Q_NF_Avulsa, nfe_sql::Q_NF_Avulsa());
    Q_NFItem_Avulsa = novaConsulta(this, "Q_NFItem_Avulsa");
    copia(Q_NFItem_Avulsa, nfe_sql::Q_NFItem_Avulsa());
    Q_NF_ReferenciadasAvulsa = novaConsulta(this, "Q_NF_ReferenciadasAvulsa");
    copia(Q_NF_ReferenciadasAvulsa, nfe_sql::Q_NF_ReferenciadasAvulsa());
    Q_NF_FaturamentoEntrada = novaConsulta(this, "Q_NF_FaturamentoEntrada");
    copia(Q_NF_FaturamentoEntrada, nfe_sql::Q_NF_FaturamentoEntrada());
    Q_NFItem_FaturamentoEntrada = novaConsulta(this, "Q_NFItem_FaturamentoEntrada");
    copia(Q_NFItem_FaturamentoEntrada, nfe_sql::Q_NFItem_FaturamentoEntrada());
    Q_TotalNFP = novaConsulta(this, "Q_TotalNFP");
    copia(Q_TotalNFP, nfe_sql::Q_TotalNFP());
    Q_NPR = novaConsulta(this, "Q_NPR");
    copia(Q_NPR, nfe_sql::Q_NPR());
    Q_Relatorio = novaConsulta(this, "Q_Relatorio");
    copia(Q_Relatorio, nfe_sql::Q_Relatorio());
    Q_RelatorioItens = novaConsulta(this, "Q_RelatorioItens");
    copia(Q_RelatorioItens, nfe_sql::Q_RelatorioItens());
    Q_RelatorioFatura = novaConsulta(this, "Q_RelatorioFatura");
    copia(Q_RelatorioFatura, nfe_sql::Q_RelatorioFatura());
    // Comes last, when the report's three queries already exist with their SQL.
    criaRelatorio();
}

TF_NFe::~TF_NFe() = default;

// Bold marks the running step. Ending a step takes the bold away but leaves the label visible, so
// the finished steps remain readable. The run is synchronous, so ProcessMessages is what lets the
// window repaint between steps; it also dispatches other pending events in the middle of a run.
void TF_NFe::etapa(TLabel* label, bool negrito)
{
    QFont f = label->font();
    f.setBold(negrito);
    label->SetFont(f);
    if (negrito)
        label->SetVisible(true);
    ProcessMessages();
}

// Reads the current row of Q_NF as text, so it is valid only while that query is open and on a
// row.
QString TF_NFe::campo(const char* nome) const { return Q_NF->FieldByName(QString::fromLatin1(nome))->AsString(); }

// Reads the current company's settings. In gerarNFe, tipoEmissor 1 means the web emitter and 2 the
// text file, ambiente 2 permits renumbering, and imprimeConferencia 1 asks for the conference
// copy. A company without a parameter row gets the defaults of Parametros.
TF_NFe::Parametros TF_NFe::leParametros()
{
    Variant empresa;
    U_Rotinas_BD::RetornaEmpresaAtual(empresa);
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT /*PRG #8110*/ PASTA_DESTINO_NFE, IDENTIFICACAO_AMBIENTE_NFE, TRIM(IP_NFE) IP_NFE,"));
    q.SQL().Add(QStringLiteral("       TRIM(TO_CHAR(PORTA_NFE)) PORTA_NFE, TIPO_EMISSOR, IMPRIME_DANFE_CONFERENCIA"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    q.Open();
    Parametros p;
    if (!q.IsEmpty()) {
        p.pasta = q.FieldByName(QStringLiteral("PASTA_DESTINO_NFE"))->AsString();
        p.ambiente = int(q.FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger());
        p.ip = q.FieldByName(QStringLiteral("IP_NFE"))->AsString();
        p.porta = q.FieldByName(QStringLiteral("PORTA_NFE"))->AsString();
        p.tipoEmissor = int(q.FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsInteger());
        p.imprimeConferencia = int(q.FieldByName(QStringLiteral("IMPRIME_DANFE_CONFERENCIA"))->AsInteger());
    }
    return p;
}

// Puts the chosen keys into IN list 1 and collects the number, series and recipient of those
// found, returning how many there are. Both arrays are used from index 1, and notas is filled
// without gaps: for keys 10, 20 and 30 where 20 is not found, notas[1] is 10, notas[2] is 30 and
// the result is 2, while the list holds all three.
int TF_NFe::selecionaNotas(const TNronf& nronf, int count, const QString& tpnf, TMnota& notas)
{
    // The list outlives a call, so the keys of an earlier run must go before the new ones are
    // added.
    U_Rotinas_BD::LimpaClausulaIn(1);
    // A client's return names its client, a return of purchases its supplier; the company's own
    // entries their supplier or entity.
    TQuery* consulta = tpnf == QLatin1String("DS")                                 ? Q_SelecaoCliente
                       : tpnf == QLatin1String("DE")                               ? Q_SelecaoFornecedor
                       : tpnf == QLatin1String("F") || tpnf == QLatin1String("A") ? Q_SelecaoSaidaCliente
                                                                                    : Q_Selecao;
    int linhas = 0;
    for (int i = 1; i <= count; ++i) {
        U_Rotinas_BD::InsereClausulaIn(1, Variant(qint64(nronf[i])));
        // Closed before the parameter changes, so that Open runs the statement again for the new
        // key.
        consulta->Close();
        consulta->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(nronf[i]);
        consulta->Open();
        if (!consulta->IsEmpty()) {
            ++linhas;
            notas[linhas][1] = QString::number(nronf[i]);
            notas[linhas][2] = consulta->FieldByName(QStringLiteral("NUMERO"))->AsString();
            notas[linhas][3] = consulta->FieldByName(QStringLiteral("SERIE"))->AsString();
            notas[linhas][4] = consulta->FieldByName(QStringLiteral("DESTINATARIO"))->AsString();
        }
        consulta->Close();
    }
    return linhas;
}

// Copies the kind's SQL into the three working queries; the templates stay unchanged for the next
// run. Only DS, DE and A have a statement for referenced invoices.
void TF_NFe::preparaConsultas(const QString& tpnf)
{
    Q_NF_Referenciadas->Close();
    // An empty text is the sign, read by textoAdicional, that the kind has no referenced invoices.
    // Without this clearing, a run of kind F after one of kind DS would still look for references.
    Q_NF_Referenciadas->SQL().Clear();
    if (tpnf == QLatin1String("ES")) {
        Q_NF->SetSQL(Q_NF_EntradaSuprimento->SQL());
        Q_NFItem->SetSQL(Q_NFItem_EntradaSuprimento->SQL());
    } else if (tpnf == QLatin1String("DS")) {
        Q_NF->SetSQL(Q_NF_DevolucaoSaida->SQL());
        Q_NFItem->SetSQL(Q_NFItem_DevolucaoSaida->SQL());
        Q_NF_Referenciadas->SetSQL(Q_NF_ReferenciadasDevSaida->SQL());
    } else if (tpnf == QLatin1String("DE")) {
        Q_NF->SetSQL(Q_NF_DevolucaoEntrada->SQL());
        Q_NFItem->SetSQL(Q_NFItem_DevolucaoEntrada->SQL());
        Q_NF_Referenciadas->SetSQL(Q_NF_ReferenciadasDevEntrada->SQL());
    } else if (tpnf == QLatin1String("A")) {
        Q_NF->SetSQL(Q_NF_Avulsa->SQL());
        Q_NFItem->SetSQL(Q_NFItem_Avulsa->SQL());
        Q_NF_Referenciadas->SetSQL(Q_NF_ReferenciadasAvulsa->SQL());
    } else if (tpnf == QLatin1String("F")) {
        Q_NF->SetSQL(Q_NF_Faturamento->SQL());
        Q_NFItem->SetSQL(Q_NFItem_Faturamento->SQL());
    } else if (tpnf == QLatin1String("FE")) {
        Q_NF->SetSQL(Q_NF_FaturamentoEntrada->SQL());
        Q_NFItem->SetSQL(Q_NFItem_FaturamentoEntrada->SQL());
    } else {
        // After the check in gerarNFe, EC is the only kind that can reach this branch.
        Q_NF->SetSQL(Q_NF_Cooperados->SQL());
        Q_NFItem->SetSQL(Q_NFItem_Cooperados->SQL());
    }
}

// Keeps the invoice's text under its key, inserting the row or updating the one already there, so
// generating the invoice again replaces its text. Failures carry the log prefix.
void TF_NFe::gravaLog(const QString& tpnf, const Variant& chave, const QString& bloco)
{
    const QString tabela = tipoSaida(tpnf) ? QStringLiteral("KORVEL_MAT.ARQUIVO_TEXTO_NFE") : QStringLiteral("KORVEL_MAT.ARQUIVO_TEXTO_NFE_ENTRADA");
    const QString coluna = tipoSaida(tpnf) ? QStringLiteral("SEQUENCIAL_NOTA_SAIDA") : QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
    etapaComPrefixo(txt::ErroLog, [&] {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("DECLARE"));
        q.SQL().Add(QStringLiteral("  V_EXISTE NUMBER;"));
        q.SQL().Add(QStringLiteral("BEGIN"));
        // Table and column are joined into the text because a bind variable cannot stand for an
        // identifier; both come from the fixed names above. The key and the invoice text are
        // bound.
        q.SQL().Add(QStringLiteral("  SELECT COUNT(*) INTO V_EXISTE FROM ") + tabela + " WHERE " + coluna + " = :SEQUENCIAL_NOTA;");
        q.SQL().Add(QStringLiteral("  IF V_EXISTE = 0 THEN"));
        q.SQL().Add(QStringLiteral("    INSERT INTO ") + tabela + " (" + coluna + ", NFE, DATA_CRIACAO, USUARIO_CRIACAO)");
        q.SQL().Add(QStringLiteral("    VALUES (:SEQUENCIAL_NOTA, :NOTA, SYSDATE, USER);"));
        q.SQL().Add(QStringLiteral("  ELSE"));
        q.SQL().Add(QStringLiteral("    UPDATE ") + tabela + " SET NFE = :NOTA, DATA_CRIACAO = SYSDATE, USUARIO_CRIACAO = USER");
        q.SQL().Add(QStringLiteral("     WHERE ") + coluna + " = :SEQUENCIAL_NOTA;");
        q.SQL().Add(QStringLiteral("  END IF;"));
        // The block commits by itself, so each invoice's row is permanent before the next invoice
        // starts. A later failure, for instance while writing the file, does not take back the
        // rows already logged.
        q.SQL().Add(QStringLiteral("  COMMIT;"));
        q.SQL().Add(QStringLiteral("END;"));
        q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetValue(chave);
        // The stored text has its own header with a count of 1, so it forms a complete one-invoice
        // text, whereas the file has a single header with the count of the whole run.
        q.ParamByName(QStringLiteral("NOTA"))->SetAsMemo(QStringLiteral("NOTA FISCAL|1|\r") + bloco);
        q.ExecSQL();
    });
}

// Joins the additional text of the current Q_NF row: the stored observations (not for ES and EC),
// the cattle totals for FE, then the referenced invoices where the kind has them. Each part
// belongs to one invoice, so the queries are closed and opened again with its key.
QString TF_NFe::textoAdicional(const QString& tpnf)
{
    const Variant chave = Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value();
    QString texto;
    if (tpnf != QLatin1String("ES") && tpnf != QLatin1String("EC")) {
        etapaComPrefixo(txt::ErroAdicionais, [&] {
            Q_infCpl->Close();
            Q_infCpl->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(chave.AsInteger());
            Q_infCpl->ParamByName(QStringLiteral("TIPO"))->SetAsString(tpnf);
            Q_infCpl->Open();
        });
        // Each observation is followed by a space, which also separates it from the text that
        // comes next.
        for (Q_infCpl->First(); !Q_infCpl->Eof(); Q_infCpl->Next())
            texto += Q_infCpl->FieldByName(QStringLiteral("OBSERVACAO"))->AsString() + QLatin1Char(' ');
        Q_infCpl->Close();
    }
    if (tpnf == QLatin1String("FE"))
        texto += textoGado(chave);
    // A kind without references returns this cut text as it is, not trimmed; the other kinds go on
    // and have it trimmed and cut again below.
    texto = texto.left(kLimiteAdicional);
    if (Q_NF_Referenciadas->SQL().Count() == 0)
        return texto;
    etapaComPrefixo(txt::ErroReferenciadas, [&] {
        Q_NF_Referenciadas->Close();
        Q_NF_Referenciadas->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(chave.AsInteger());
        Q_NF_Referenciadas->Open();
    });
    QString referencia;
    // A client's return names the sales it returns, a standalone invoice what it returns or
    // complements (by its first reference); a return of purchases adds no text.
    if ((tpnf == QLatin1String("DS") || tpnf == QLatin1String("A")) && !Q_NF_Referenciadas->IsEmpty()) {
        // The heading depends on the first row, and the loop below starts from that same row
        // without moving. For kind A, a first tipo other than D or C gives no heading, just the
        // observations.
        Q_NF_Referenciadas->First();
        if (tpnf == QLatin1String("DS"))
            referencia = txt::ReferenciaDS;
        else if (Q_NF_Referenciadas->FieldByName(QStringLiteral("tipo"))->AsString() == QLatin1String("D"))
            referencia = txt::ReferenciaDevolucaoA;
        else if (Q_NF_Referenciadas->FieldByName(QStringLiteral("tipo"))->AsString() == QLatin1String("C"))
            referencia = txt::ReferenciaComplementoA;
        for (; !Q_NF_Referenciadas->Eof(); Q_NF_Referenciadas->Next())
            referencia += Q_NF_Referenciadas->FieldByName(QStringLiteral("observacao"))->AsString();
    }
    // The references take the room that is left: after 4300 characters of trimmed text and the
    // joining space, 43 of the 4344 remain for them. The outer trim removes that space when either
    // part is empty.
    return (texto.trimmed() + QLatin1Char(' ') + referencia.trimmed()).trimmed().left(kLimiteAdicional);
}

// Builds the FE text from the NFP total and the NPR instalments. A total of 10,00 with one NPR of
// 10,00 gives "Total NFP.: 10,00; Desdobramento da(s) NPR(s).: Vlr.: 10,00 Venc.: " followed by
// the due date and a semicolon. With neither, the result is empty.
QString TF_NFe::textoGado(const Variant& chave)
{
    QString texto;
    etapaComPrefixo(txt::ErroAdicionais, [&] {
        Q_TotalNFP->Close();
        Q_TotalNFP->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(chave.AsInteger());
        Q_TotalNFP->Open();
        Q_NPR->Close();
        Q_NPR->ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsInteger(chave.AsInteger());
        Q_NPR->Open();
    });
    // A query can return one row whose total is null, so an empty result and a null value are both
    // tested before the label is written.
    if (!Q_TotalNFP->IsEmpty() && !Q_TotalNFP->FieldByName(QStringLiteral("TOTAL"))->IsNull())
        texto += QStringLiteral("Total NFP.: ") + Q_TotalNFP->FieldByName(QStringLiteral("TOTAL_TEXTO"))->AsString() + QLatin1Char(';');
    if (!Q_NPR->IsEmpty()) {
        texto += QStringLiteral(" Desdobramento da(s) NPR(s).:");
        for (Q_NPR->First(); !Q_NPR->Eof(); Q_NPR->Next())
            texto += QStringLiteral(" Vlr.: ") + Q_NPR->FieldByName(QStringLiteral("VALOR"))->AsString() + QStringLiteral(" Venc.: ")
                     + Q_NPR->FieldByName(QStringLiteral("VENCIMENTO"))->AsString() + QLatin1Char(';');
    }
    Q_TotalNFP->Close();
    Q_NPR->Close();
    return texto;
}

// The substitute taxpayer's registration goes to the NF-e row of the invoice itself: keyed on an
// id the generator never registers, the update would change no row.
void TF_NFe::atualizaInscricaoSubstituto(const Variant& idNotaFiscal)
{
    // An invoice without an NF-e id has no row to update, so nothing is run.
    if (idNotaFiscal.IsNull())
        return;
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& linha : nfe_sql::AtualizaInscricaoSubstituto())
        q.SQL().Add(linha);
    q.ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsInteger(idNotaFiscal.AsInteger());
    q.ExecSQL();
}

// Runs one generation from the chosen keys to the file or the web emitter. nronf holds count keys
// from index 1 on, and the same kind applies to all of them. An nfini above -1 asks for
// renumbering, honoured for kind F with ambiente 2. With funcaoEmissor 1 the progress window is
// shown and the conference copy may follow. An unknown kind, a count out of range or a failed step
// ends the run with an exception.
void TF_NFe::gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor)
{
    // Cleared before the checks, so that after a failure or a run without a file the caller does
    // not find the previous path.
    ArquivoGerado.clear();
    if (!tipoConhecido(tpnf))
        throw Exception(txt::TipoDesconhecido.arg(tpnf));
    // The key list and the selection hold at most that many invoices.
    constexpr int maximo = int(std::tuple_size_v<TNronf>) - 1;
    // Index 0 of the key array is not used, hence one less than its size: an array of 11 slots
    // would take 10 keys. A count of 0 is accepted and selects nothing.
    if (count < 0 || count > maximo)
        throw Exception(txt::QuantidadeInvalida.arg(count).arg(maximo));

    // 1. Start.
    GaugeProgressao->SetMax(count);
    GaugeProgressao->SetPosition(0);
    lblBuscandoNFs->SetCaption(count < 2 ? txt::BuscandoUma : txt::BuscandoVarias);
    lblBuscandoNFs->SetVisible(false);
    lblMontandoNFe->SetVisible(false);
    lblGravandoNFe->SetVisible(false);
    const Parametros par = leParametros();

    // 2. Selection.
    TMnota notas;
    // Must come before Q_NF is opened, because it fills IN list 1 with this run's keys. The
    // details it collects serve the notice of step 8.
    const int selecionadas = selecionaNotas(nronf, count, tpnf, notas);

    // 3. The kind's queries.
    preparaConsultas(tpnf);
    etapa(lblBuscandoNFs, true);
    etapaComPrefixo(txt::ErroNotas, [&] { Q_NF->Open(); });

    QStringList processadas;
    QString corpo;
    // Starting values for the lowest and highest number, chosen so that the first invoice replaces
    // both. Numbers 120, 118 and 119 end as 118 and 120 and go into the file name.
    qint64 menor = 999999999, maior = 0;
    QString romaneio;
    // In homologation a billing run may be numbered from a given first number.
    const bool renumera = tpnf == QLatin1String("F") && nfini > -1 && par.ambiente == 2;
    // With nfini 500, three invoices are numbered 500, 501 and 502 in the order of the Q_NF rows,
    // whatever their stored numbers are.
    qint64 proximo = qint64(nfini);
    int processados = 0;
    // Taken before the loop because step 7 needs the answer after the cursor has run to the end.
    const bool temNotas = !Q_NF->IsEmpty();
    if (temNotas) {
        // 4. The loop over the invoices.
        if (funcaoEmissor == 1) {
            Show();
            etapa(lblBuscandoNFs, false);
            etapa(lblMontandoNFe, true);
        }
        // List 2 holds the NF-e ids of this run. It stays filled through the conference copy and
        // is emptied in step 12; clearing it here as well covers a run that ended in an exception
        // before that step.
        U_Rotinas_BD::LimpaClausulaIn(2);
        for (Q_NF->First(); !Q_NF->Eof(); Q_NF->Next()) {
            const Variant id = Q_NF->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value();
            // An invoice without an issued NF-e still names one in the key list, as zero: a
            // list of numbers cannot hold an empty value.
            U_Rotinas_BD::InsereClausulaIn(2, id.IsNull() ? Variant(qint64(0)) : Variant(qint64(id.AsInteger())));
            // With the web emitter the loop does nothing but collect the ids: no text, no log row,
            // no progress and no registration update.
            if (par.tipoEmissor == 1)
                continue;
            GaugeProgressao->SetPosition(GaugeProgressao->Position() + 1);
            ++processados;
            // Kept as text because step 8 compares these keys with the text keys in notas.
            processadas << Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->AsString();
            const QString adicional = textoAdicional(tpnf);
            const QString nNF = renumera ? QString::number(proximo++) : campo("nNF");
            // The last row's value remains and goes into the file name, so a run over several
            // romaneios is named after the last one.
            if (tpnf == QLatin1String("F"))
                romaneio = campo("SEQUENCIAL_ROMANEIO");
            if (par.tipoEmissor == 2) {
                const qint64 numero = nNF.toLongLong();
                menor = std::min(menor, numero);
                maior = std::max(maior, numero);
                // The accents go before the block is used, so the log row and the file receive the
                // same text.
                const QString bloco = U_Utilitarios_Texto::RemoveAcentos(montaBloco(tpnf, nNF, adicional));
                gravaLog(tpnf, Q_NF->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->Value(), bloco);
                corpo += bloco;
            }
            // Only a client's return updates the registration, and only after its text, where one
            // is built, has been logged.
            if (tpnf == QLatin1String("DS"))
                atualizaInscricaoSubstituto(id);
        }
        // 6. Writing.
        etapa(lblMontandoNFe, false);
        etapa(lblGravandoNFe, true);
    }

    // 7. The file.
    if (par.tipoEmissor == 2 && temNotas) {
        QString usuario;
        U_Rotinas_BD::RetornaUsuario(usuario);
        // The time stamp comes from the database server, so it does not depend on the
        // workstation's clock.
        const QDateTime agora = ToQDateTime(U_Rotinas_BD::RetornaDataServidor());
        // Numbers 118 to 120 by user ANA give "NFe_118-120_ANA_" and the time stamp; a billing run
        // adds "(Romaneio_77)" before ".txt". The user and romaneio parts lose the characters a
        // file name cannot hold.
        const QString nome = QStringLiteral("NFe_") + QString::number(menor) + QLatin1Char('-') + QString::number(maior) + QLatin1Char('_')
                             + semProibidos(usuario) + QLatin1Char('_') + agora.toString(QStringLiteral("ddMMyyyyHHmmss"))
                             + (tpnf == QLatin1String("F") ? semProibidos(QStringLiteral("(Romaneio_") + romaneio + QLatin1Char(')')) : QString())
                             + QStringLiteral(".txt");
        const QString caminho = QDir(par.pasta).filePath(nome);
        // The header counts the invoices in corpo, and each block follows in the order of the
        // loop.
        const QString conteudo = QStringLiteral("NOTA FISCAL|") + QString::number(processados) + QStringLiteral("|\r") + corpo;
        // Latin1 gives one byte per character, whatever the workstation's own code page is.
        QStringEncoder ansi(QStringEncoder::Latin1);
        const QByteArray bytes = ansi.encode(conteudo);
        // The emitter watches the folder: it must find the file whole under its name, or not at all.
        QString causa;
        // On failure the message names the file, the folder to check and the cause. ArquivoGerado
        // is still empty at that point, as it is set only after the write succeeded.
        if (!WriteFileWhole(caminho, bytes, causa))
            throw Exception(txt::ErroArquivo + nome + QLatin1Char('\r') + txt::Verifique.arg(par.pasta) + QLatin1Char('\r') + causa);
        ArquivoGerado = caminho;
        MessageDlg(txt::Sucesso.arg(nome, par.pasta), mtInformation, {mbOK});
        etapa(lblGravandoNFe, false);
    }

    // 8. The invoices that got no text.
    if (par.tipoEmissor == 2) {
        TMnota aviso;
        int linhas = 0;
        // Lists the selected invoices that did not come through the loop. When Q_NF returned no
        // row, that is every invoice selecionaNotas found. aviso is filled from index 1 without
        // gaps, as notas is.
        for (int i = 1; i <= selecionadas; ++i) {
            if (processadas.contains(notas[i][1]))
                continue;
            ++linhas;
            aviso[linhas][1] = notas[i][1];
            aviso[linhas][2] = QStringLiteral("Nota: ") + notas[i][2];
            aviso[linhas][3] = QStringLiteral("Série: ") + notas[i][3];
            aviso[linhas][4] = QStringLiteral("Destinatário: ") + notas[i][4];
        }
        if (linhas > 0) {
            F_NFe_Msg = CreateForm<TF_NFe_Msg>(this);
            // Frees the dialog and resets the global pointer when the block ends, also when
            // filling or showing it throws, so F_NFe_Msg does not keep pointing at a freed form.
            struct Solta {
                ~Solta()
                {
                    if (F_NFe_Msg)
                        F_NFe_Msg->Free();
                    F_NFe_Msg = nullptr;
                }
            } solta;
            // The rows go in before ShowModal, which does not return until the dialog is closed.
            F_NFe_Msg->preencher_grid(aviso, short(linhas));
            F_NFe_Msg->ShowModal();
        }
    }

    // 9. The window's part is done.
    Close();

    // 10. and 11. The conference copy and the web emitter.
    if (funcaoEmissor == 1 && par.imprimeConferencia == 1) {
        mostraRelatorio();
        // The report may leave its query closed, and the test for rows below needs it open.
        if (par.tipoEmissor == 1 && !Q_Relatorio->Active())
            Q_Relatorio->Open();
        // Transmission is offered only when the report has rows. On Yes, the emitter's page is
        // opened through the shell at the address built from IP_NFE and PORTA_NFE.
        if (par.tipoEmissor == 1 && !Q_Relatorio->IsEmpty()
            && MessageDlg(txt::Transmitir, mtConfirmation, {mbYes, mbNo}) == mrYes)
            ShellExecuteFile(QStringLiteral("open"), QStringLiteral("http://") + par.ip + QLatin1Char(':') + par.porta
                                                         + QStringLiteral("/korvel-nfe/"));
    }
    // 12.
    U_Rotinas_BD::LimpaClausulaIn(2);
}

} // namespace korvel::edoc
