// The selection of the manager form: the documents the clerk marked go into key list 1 and are
// read back by a query, the checks refuse a selection in the wrong state, the action buttons are
// switched off while a flow works, and one document's result is written to the progress log.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Romaneio.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// The print group starts after the operations group's last button, whose width this form's
// captions set; a fixed column would put it over "Inutiliza".
void posicionaImpressao(TLabel* rotulo, TSpeedButton* imprime)
{
    rotulo->SetLeft(342);
    imprime->SetLeft(342);
}

QString situacaoDe(TQuery* q) { return q->FieldByName(QStringLiteral("situacao"))->AsString(); }

bool comecaComAouC(TQuery* q)
{
    const QString s = situacaoDe(q);
    return s.startsWith(QLatin1Char('A')) || s.startsWith(QLatin1Char('C'));
}

[[noreturn]] void recusa(const QString& texto)
{
    MessageDlg(texto, mtWarning, {mbOK});
    Abort();
}

} // namespace

TQuery* TF_eDoc::selecionarNFe()
{
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::LimpaClausulaIn(10);
    TTabSheet* p = PageControl1->ActivePage();
    if (p == TabSheetNFe) {
        if (Q_NFe->Active() && !Q_NFe->IsEmpty())
            U_Rotinas_BD::InsereClausulaIn(1, Variant(Q_NFe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
    } else if (p == TabSheetRomaneio) {
        selecionarNFeRomaneio();
    } else if (p == TabSheetNFSe) {
        if (Q_NFSe->Active() && !Q_NFSe->IsEmpty()) {
            U_Rotinas_BD::InsereClausulaIn(1, Variant(Q_NFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
            if (!Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->IsNull())
                U_Rotinas_BD::InsereClausulaIn(10, Variant(Q_NFSe->FieldByName(QStringLiteral("sequencial_titulo_receber"))->AsFloat()));
        }
    } else if (p == TabSheetOrdemCompra) {
        visaoOrdemCompra->selecionarNotasOrdemCompra();
    }
    Q_NFeSelecionada->Close();
    Q_NFeSelecionada->Open();
    return Q_NFeSelecionada;
}

bool TF_eDoc::abaCTeAtiva() const
{
    TTabSheet* p = PageControl1->ActivePage();
    return p == TabSheetCTe || (p == TabSheetViagem && TabSheetViagem->TabVisible());
}

bool TF_eDoc::abaMDFeAtiva() const { return TabSheetMDFe->TabVisible() && PageControl1->ActivePage() == TabSheetMDFe; }

bool TF_eDoc::abaNFSeAtiva() const { return TabSheetNFSe->TabVisible() && PageControl1->ActivePage() == TabSheetNFSe; }

void TF_eDoc::checaSelecao(TQuery* q, const std::function<bool(TQuery*)>& permitido, const QString& prefixo, const QString& sufixo,
                           const QString& vazio)
{
    QStringList recusados;
    int contados = 0;
    while (!q->Eof()) {
        if (!permitido(q))
            recusados << q->FieldByName(QStringLiteral("numero_documento"))->AsString();
        ++contados;
        q->Next();
    }
    if (!recusados.isEmpty())
        recusa(prefixo + recusados.join(QLatin1Char(',')) + sufixo);
    if (contados == 0)
        recusa(vazio);
}

void TF_eDoc::verificaSelecaoExportaXml(TQuery* q)
{
    checaSelecao(q, comecaComAouC, QStringLiteral("A(s) nota(s) "),
                 QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas fiscais "
                                "Autorizadas ou Canceladas! "),
                 txt::SelecioneNota);
}

void TF_eDoc::verificaSelecaoReenviarEmail(TQuery* q)
{
    checaSelecao(q, comecaComAouC, QStringLiteral("Para a(s) nota(s) "),
                 QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de notas fiscais "
                                "Autorizadas ou Canceladas! "),
                 txt::SelecioneNota);
}

void TF_eDoc::verificaSelecaoExportaXMLCTe(TQuery* q)
{
    checaSelecao(q, comecaComAouC, QStringLiteral("A(s) CTe(s) "),
                 QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                                "Canceladas! "),
                 txt::SelecioneCTe);
}

void TF_eDoc::verificaSelecaoReenviarEmailCTe(TQuery* q)
{
    checaSelecao(q, comecaComAouC, QStringLiteral("Para a(s) cte(s) "),
                 QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                                "Autorizadas ou Canceladas! "),
                 txt::SelecioneCTe);
}

void TF_eDoc::regraScanCancelamento(TQuery* q, const QString& aviso)
{
    // The mode list offers no SCAN entry, so a document sent in SCAN is always refused here.
    if (retornaFormaEmissaoNFe().codigo == 3)
        return;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 3)
            recusa(aviso);
}

void TF_eDoc::verificaSelecaoCancelamento(TQuery* q)
{
    vReimprimeCancelamento = QStringLiteral("0");
    QStringList recusados;
    int contados = 0;
    while (!q->Eof()) {
        if (q->FieldByName(QStringLiteral("tipo_documento"))->AsString() == QLatin1String("1"))
            vReimprimeCancelamento = QStringLiteral("1");
        if (VerificaBO(int(q->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger()))) {
            MessageDlg(QStringLiteral("Nota fiscal [")
                           + QStringLiteral("%1").arg(q->FieldByName(QStringLiteral("numero_documento"))->AsInteger(), 8, 10, QLatin1Char('0'))
                           + QStringLiteral("] \rcontem Ocorrencia de Devolução não podendo ser cancelada!"),
                       mtInformation, {mbOK});
            q->Next();
            continue;
        }
        if (situacaoDe(q) != QLatin1String("A"))
            recusados << q->FieldByName(QStringLiteral("numero_documento"))->AsString();
        ++contados;
        q->Next();
    }
    if (!recusados.isEmpty())
        recusa(QStringLiteral("Não é permitido o cancelamento da(s) nota(s) ") + recusados.join(QLatin1Char(','))
               + QStringLiteral(" pois somente é permitido o cancelamento de notas fiscais Autorizadas! "));
    if (contados == 0)
        recusa(txt::SelecioneNota);
    regraScanCancelamento(q, QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada "
                                            "transmitida em Contigência SCAN "));
    if (V_ValidaSigSifApuracaoFechamentoAbate)
        recusa(QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso "
                              "seja necessário reabra a apuração.!"));
    if (V_ExistGuiaRecolhimento)
        recusa(QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de "
                              "Recolhimento de ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir "
                              "com o cancelamento."));
}

void TF_eDoc::verificaSelecaoCancelamentoCTe(TQuery* q)
{
    vReimprimeCancelamento = QStringLiteral("0");
    checaSelecao(
        q, [](TQuery* r) { return situacaoDe(r) == QLatin1String("A"); }, QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) "),
        QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "), txt::SelecioneCTe);
    regraScanCancelamento(q, QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada "
                                            "transmitida em Contigência SCAN "));
}

void TF_eDoc::verificaSelecaoAutorizada(TQuery* q)
{
    checaSelecao(
        q,
        [](TQuery* r) {
            const QString s = situacaoDe(r);
            // Typed or processing documents print only when they were emitted in contingency.
            return s == QLatin1String("A")
                   || ((s == QLatin1String("D") || s == QLatin1String("P")) && r->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() != 1);
        },
        QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) "),
        QStringLiteral(" pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! "),
        txt::SelecioneNota);
}

void TF_eDoc::verificaSelecaoObservacoes(TQuery* q)
{
    int linhas = 0, foraDigitacao = 0, canceladas = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        ++linhas;
        const QString s = q->FieldByName(QStringLiteral("Situacao"))->AsString();
        if (s != QLatin1String("D"))
            ++foraDigitacao;
        if (s == QLatin1String("C"))
            ++canceladas;
    }
    if (linhas == 0)
        recusa(QStringLiteral("Selecione uma nota para prosseguir!"));
    if (foraDigitacao > 0 && canceladas == 0)
        recusa(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
}

void TF_eDoc::verificaSelecaoFaturamento(TQuery* q)
{
    QString estado = QStringLiteral("D");
    int linhas = 0;
    auto fato = [](const std::function<bool()>& f) {
        try {
            return f();
        } catch (const std::exception&) {
            return false;
        }
    };
    for (q->First(); !q->Eof(); q->Next()) {
        ++linhas;
        const QString s = situacaoDe(q);
        const bool faturado = fato([&] {
            Variant v;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.NOTA_SAIDA"), QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                                          QStringLiteral("ID_NOTA_FISCAL"), v, q->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
            return !v.IsNull() && v.AsFloat() > 0;
        });
        const bool terceiro = fato([&] { return q->FieldByName(QStringLiteral("cte_importado_terceiro"))->AsInteger() == 1; });
        const bool reentrega = fato([&] { return q->FieldByName(QStringLiteral("REENTREGA"))->AsString() == QLatin1String("Sim"); });
        if (!(s == QLatin1String("D") || faturado || terceiro || reentrega))
            estado = s;
    }
    if (linhas == 0)
        recusa(abaMDFeAtiva() ? QStringLiteral("Selecione um MDFe para processeguir!")
               : abaCTeAtiva() ? QStringLiteral("Selecione um CTe para prosseguir!")
                               : QStringLiteral("Selecione uma nota para prosseguir!"));
    if (estado != QLatin1String("D"))
        recusa(abaMDFeAtiva() ? QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")
               : abaCTeAtiva() ? QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")
                               : QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
}

bool TF_eDoc::verificaSelecaoEnvio(const QString& operacao)
{
    bool resultado = true;
    if (!Q_NFeSelecionada->Active() || Q_NFeSelecionada->IsEmpty()) {
        MessageDlg(txt::SelecioneNota, mtWarning, {mbOK});
        resultado = false;
    }
    if (operacao == QLatin1String("E") && Q_NFeSelecionada->Active() && Q_NFeSelecionada->RecordCount() > 50) {
        MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"), mtWarning, {mbOK});
        return false;
    }
    TQuery fora(nullptr);
    fora.SetDatabaseName(QStringLiteral("Data_Base"));
    fora.SQL().SetText(QStringLiteral("SELECT n.numero_documento\n"
                                      "  FROM KORVEL_NFE.nota_fiscal n\n"
                                      " WHERE n.id_nota_fiscal IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 1)\n"
                                      "   AND ((:operacao = 'E' AND NVL(n.situacao, ' ') <> 'D')\n"
                                      "     OR (:operacao = 'R' AND NVL(n.situacao, ' ') <> 'P'))"));
    fora.ParamByName(QStringLiteral("operacao"))->SetAsString(operacao);
    fora.Open();
    if (!fora.IsEmpty()) {
        MessageDlg(operacao == QLatin1String("E")
                       ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe "
                                        "em Processamento.")
                       : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão enviar caso tenha "
                                        "NFe em Digitação."),
                   mtWarning, {mbOK});
        resultado = false;
    }
    if (operacao == QLatin1String("E") && retornaFormaEmissaoNFe().codigo != 1 && retornaJustificativaContingencia().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), mtWarning, {mbOK});
        resultado = false;
    }
    return resultado;
}

void TF_eDoc::habilitaBotoes(bool habilitar, bool manterDocumentos)
{
    // While the manager cannot be reached (its communication panel shows) a flow that ends
    // brings back only the document buttons, as the panel left them.
    if (habilitar && pnlStatusComunicacaoManager->Visible()) {
        habilitar = false;
        manterDocumentos = true;
    }
    for (TControl* b : std::initializer_list<TControl*>{btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                                                        btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoesRomaneio,
                                                        btnObservacoesCompraGado, btnDocumentos, btnTermoCompromisso, btnComprovante})
        b->SetEnabled(habilitar);
    if (manterDocumentos)
        for (TControl* b : std::initializer_list<TControl*>{btnObservacoesRomaneio, btnDocumentos, btnTermoCompromisso,
                                                            btnObservacoesCompraGado, btnComprovante})
            b->SetEnabled(true);
}

void TF_eDoc::exibirRetornoDocumento(const TRetornoManager& retorno, const QString& prefixo)
{
    const QString& s = retorno.situacao;
    const QString& modo = retorno.descricaoFormaEmissao;
    const QString inicio = prefixo + QStringLiteral(": ") + retorno.numero_documento + QStringLiteral(" : ");
    const QString comCodigo = inicio + QStringLiteral("Código ") + retorno.codigoRetorno.trimmed() + QStringLiteral("  ") + retorno.descricaoRetorno;
    const bool contingencia = modo == QLatin1String("FS-DA") || modo == QLatin1String("DPEC") || modo == QLatin1String("SCAN")
                              || modo == QLatin1String("EPEC");
    if ((s == QLatin1String("P") && contingencia) || s == QLatin1String("C"))
        exibirLog(inicio + retorno.descricaoRetorno, QColor(Qt::darkGreen));
    else if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        exibirLog(comCodigo, QColor(Qt::red));
    else if (s != QLatin1String("A"))
        exibirLog(comCodigo, QColor(Qt::black));
    else
        exibirLog(inicio + retorno.descricaoRetorno, QColor(Qt::darkGreen));
}

bool TF_eDoc::VerificaBO(int AID_NFe)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*) qtd\n"
                                   "  FROM KORVEL_MAT.NOTA_SAIDA s, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV b,\n"
                                   "       KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM i\n"
                                   " WHERE s.ID_NOTA_FISCAL = :ID_NFe\n"
                                   "   AND b.SEQUENCIAL_PEDIDO = s.SEQUENCIAL_PEDIDO\n"
                                   "   AND i.ID_BOLETIM_OCORRENCIA_DEV = b.ID_BOLETIM_OCORRENCIA_DEV"));
    q.ParamByName(QStringLiteral("ID_NFe"))->SetAsInteger(AID_NFe);
    q.Open();
    return q.Fields(0)->AsInteger() > 0;
}

void TF_eDoc::CopiarChaveAcesso1Click(QObject*)
{
    if (!Q_NFe->Active() || Q_NFe->IsEmpty())
        return;
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(Q_NFe->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
}

void TF_eDoc::PageControl1Change(QObject*) { configurarAbaAtiva(); }

void TF_eDoc::configurarAbaAtiva()
{
    TTabSheet* aba = PageControl1->ActivePage();
    if (aba == TabSheetViagem) {
        if (v_sequencial_romaneio_viagem != 0) {
            Q_Viagem->Close();
            Q_Viagem->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(v_sequencial_romaneio_viagem);
            Q_Viagem->Open();
        }
        if (!temLinhas(Q_Viagem))
            return;
        for (TControl* b : std::initializer_list<TControl*>{btnDocumentos, btnPreview, btnExporta, btnInutiliza})
            b->SetVisible(true);
        for (TControl* b : std::initializer_list<TControl*>{btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados})
            b->SetVisible(false);
        LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));
        posicionaImpressao(LblDanfeDacte, btnImprime);
        setarParametrosEDoc(Q_Viagem->FieldByName(QStringLiteral("CNPJ"))->Value());
        carregarModosCTe();
        visaoCTe->consultarStatusCTe();
    } else if (aba == TabSheetRomaneio) {
        for (TControl* b : std::initializer_list<TControl*>{btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta,
                                                            btnInutiliza})
            b->SetVisible(true);
        for (TControl* b : std::initializer_list<TControl*>{btnEncerra, BtnCertificados})
            b->SetVisible(false);
        LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
        posicionaImpressao(LblDanfeDacte, btnImprime);
        setarParametrosEDoc(Variant());
        carregarModosNFe();
    } else if (aba == TabSheetMDFe) {
        for (TControl* b : std::initializer_list<TControl*>{btnEncerra, btnPreview, btnExporta})
            b->SetVisible(true);
        for (TControl* b : std::initializer_list<TControl*>{btnInserirCondutor, btnComprovante, btnInutiliza, btnDocumentos,
                                                            btnTermoCompromisso, BtnCertificados})
            b->SetVisible(false);
        LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
        posicionaImpressao(LblDanfeDacte, btnImprime);
        btnEncerra->SetLeft(11);
        btnEncerra->SetTop(84);
        visaoMDFe->carregarModosMDFe();
        visaoMDFe->consultarStatusMDFe();
    }
}

} // namespace korvel::edoc
