// "&Importar": the checks of what the clerk reviewed, the one transaction that writes the new
// invoice with its items, costs, titles, links and stored XML and learns the confirmed mappings,
// then the invoice's close and its opening in the detail form. This source holds the order of the
// whole save and the invoice's header row.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"
#include "xml_import/textos_gravacao.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v400.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/data/database.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QApplication>
#include <cmath>
#include <memory>

namespace korvel::xml_import {

using namespace korvel::ui;
namespace nd = invoices::detalhe;
namespace tg = txt_gravacao;

namespace {

// A validation of the save: the clerk's box, then the silent end.
[[noreturn]] void paraGravacao(const QString& mensagem)
{
    // The clerk sees the reason here, and Abort then leaves the save by an exception, so code
    // after a call can rely on the checked condition.
    MessageBox(mensagem, tg::Informacao, MB_OK | MB_ICONINFORMATION);
    Abort();
}

// Another workstation may be importing the same document at this moment: its collected row is
// held for this save (a second save waits for the first to end), and a key that a save committed
// meanwhile is refused as the import tab refuses it.
void recusaChaveJaGravada(double empresa, const QString& chave)
{
    // A document without an access key has nothing to be compared by.
    if (chave.isEmpty())
        return;
    // The row lock lasts until the transaction ends, so this must run inside the save's
    // transaction and before the invoice is inserted.
    nd::abre({QStringLiteral("SELECT ID_MDECONSULTARETORNO FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE CHAVE_ACESSO = :CHAVE FOR UPDATE")},
             {{QStringLiteral("CHAVE"), Variant(chave)}});
    // Asked after the lock is obtained: a save that was waited for has committed by now, and its
    // invoice is visible to this query.
    auto q = nd::abre({QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE")},
                      {{QStringLiteral("CODIGO_EMPRESA"), Variant(empresa)}, {QStringLiteral("CHAVE"), Variant(chave)}});
    if (!q->IsEmpty())
        paraGravacao(tg::ChaveJaGravada + QStringLiteral("\r\rDocumento: ") + q->Fields(0)->AsString() + QStringLiteral("\rData de Entrada: ")
                     + q->Fields(1)->AsString() + QStringLiteral("\rChave de Acesso: ") + chave);
}

// The status of an invoice as the list names it.
QString descricaoSituacao(const QString& situacao)
{
    if (situacao == QLatin1String("D"))
        return QStringLiteral("com DIVERGÊNCIAS");
    if (situacao == QLatin1String("V"))
        return QStringLiteral("com ADVERTÊNCIAS");
    if (situacao == QLatin1String("A"))
        return QStringLiteral("ABERTA");
    // A status without a text of its own is shown as its code.
    return situacao;
}

// Gives null when the query has no row, instead of reading a field that has no record behind it.
Variant campoOuNulo(TQuery* q, const char* nome)
{
    return q->IsEmpty() ? Variant() : q->FieldByName(QString::fromLatin1(nome))->Value();
}

} // namespace

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CategoriaObrigaOrdemCompra(const Variant& Categoria)
{
    auto q = nd::abre({QStringLiteral("SELECT OBRIGATORIO_ORDEM_COMPRA FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"),
                   QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA")},
                  {{QStringLiteral("CATEGORIA"), Categoria}});
    // A category that is not found does not oblige a purchase order.
    return !q->IsEmpty() && invoices::detalhe::inteiro(q->Fields(0)) == 1;
}

// --- the whole save -------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_GravaClick(QObject* Sender)
{
    // The document's number heads the save's own error texts.
    nNF = NumeroNota;
    // The per-item statements live for this save only, whatever way it ends.
    struct Libera {
        ConsultasGravacao& consultas;
        ~Libera() { consultas.libera(); }
    } libera{consultasGravacao_};
    // Started after the guard above exists, so that an exception from here on still releases the
    // statements.
    consultasGravacao_.iniciaGravacao();
    // The checks and their questions come before this save opens a transaction, so a box waiting
    // for the clerk does not keep its locks.
    validaAntesDeGravar();

    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // The distribution as the clerk left it: the automatic rows belong to this attempt only, so a
    // failed save leaves the table as it was and a retry does not distribute twice.
    TRxMemoryData digitada(nullptr);
    digitada.CopyStructure(*RxMDistribuicaoCusto);
    digitada.Open();
    // A share still being typed is posted before the copy, or it would be missing from it. The
    // post runs the table's own check, which may stop the save here, before anything is written.
    if (RxMDistribuicaoCusto->State() == dsEdit || RxMDistribuicaoCusto->State() == dsInsert)
        RxMDistribuicaoCusto->Post();
    // Filtered, the table shows the shares of one material. The copy and the steps of the save
    // need those of all the items.
    RxMDistribuicaoCusto->SetFiltered(false);
    digitada.LoadFromDataSet(*RxMDistribuicaoCusto);
    try {
        // A transaction already open is joined, and the commit below then ends that one.
        if (!db->InTransaction())
            db->StartTransaction();
        gravaNaTransacao();
        invoices::vImportacaoComInconsistencia = false;
        invoices::vNotaImportacaoXML = true;
        if (db->InTransaction())
            db->Commit();
    } catch (const std::exception& e) {
        const QString mensagem = ExceptionMessage(e);
        if (db->InTransaction())
            db->Rollback();
        // Puts back the shares as copied above, dropping the automatic rows. The controls are off
        // meanwhile, so the grid does not follow the table row by row.
        RxMDistribuicaoCusto->DisableControls();
        RxMDistribuicaoCusto->EmptyTable();
        RxMDistribuicaoCusto->LoadFromDataSet(digitada);
        RxMDistribuicaoCusto->EnableControls();
        // insereNotaEntrada sets this key before its insert, so after the rollback it would name
        // an invoice that does not exist.
        SequencialNotaImportada = 0;
        // The item loop may have been left by an exception while the controls were off, as when
        // ValidaDigitoCFOP refuses a row.
        RxMemoryData->EnableControls();
        throw Exception(tg::ErroImportar + NumeroNota + QStringLiteral(" - ") + mensagem);
    }
    // Kept apart from the first block because the commit is done: an error here must neither roll
    // back, nor restore the shares, nor clear the invoice's key.
    try {
        depoisDaGravacao();
    } catch (const std::exception& e) {
        // The invoice is committed: only the error remains to tell.
        pnlGerandoNota->SetVisible(false);
        throw Exception(tg::ErroImportar + NumeroNota + QStringLiteral(" - ") + ExceptionMessage(e));
    }
}

// Checks what needs no transaction. A failed check does not return false: it shows its message and
// leaves by Abort, so the first failure is the one the clerk sees.
bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::validaAntesDeGravar()
{
    // 1.
    const qint64 categoria = comum::inteiroDoTexto(edt_CategoriaEntrada->Text());
    // A typed number replaces the stored category. A blank or 0 leaves the stored one alone, and
    // check 5 then refuses the save whatever it was.
    if (categoria != 0)
        SetSeqCategoriaEntrada(Variant(categoria));
    // 2 to 4.
    comum::confereDatas(edt_Data, edt_DataEmi, paraGravacao);
    // 5.
    if (categoria == 0 || SeqCategoriaEntrada().IsNull() || SeqCategoriaEntrada().AsInteger() == 0) {
        // The cursor is put in the category field before the box opens, so the clerk is there when
        // it closes.
        if (edt_CategoriaEntrada->CanFocus())
            edt_CategoriaEntrada->SetFocus();
        paraGravacao(tg::Categoria);
    }
    // 6.
    if (grpOrdemCompra->Visible() && CategoriaObrigaOrdemCompra(SeqCategoriaEntrada()) && RxMemoryOrdemCompra->IsEmpty())
        paraGravacao(tg::OrdemCompra);
    // 7.
    if (contrato_despesa == 1) {
        // Once the save is marked as a contract expense, a blank or non-numeric contract stops it.
        if (comum::inteiroDoTexto(edtContrato->Text()) == 0)
            paraGravacao(tg::Contrato);
        // An instalment without its due date is let through: only one before the entry is refused.
        if (!edtDataVencimento->IsEmpty() && comum::dia(edtDataVencimento->Date()) < comum::dia(edt_Data->Date()))
            paraGravacao(tg::VencimentoContrato);
    }
    // 8, 9.
    if (ordem_compra_animais == 1 && RxMemoryOcAnimais->IsEmpty())
        paraGravacao(tg::OrdemAnimais);
    if (solicita_boletim_ocorrencia == 1 && RxMemoryBO->IsEmpty())
        paraGravacao(tg::Boletim);
    // 10.
    if (!RxMTitulos->IsEmpty() && RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->AsFloat() != codFornecNf) {
        // A title of another supplier is allowed when the clerk confirms it; any answer but Yes
        // ends the save.
        if (MessageDlg(tg::FornecedorTitulo, mtConfirmation, {mbYes, mbNo}) != mrYes)
            paraGravacao(tg::NaoRealizada);
    }
    // 11.
    if (vTipoDocumentoXML == QLatin1String("CTe") && !RxMemoryDocRelacionados->IsEmpty()) {
        // Shows the message with the document's access key in the middle and leaves the save, so
        // the loop below stops at the first document that fails.
        auto erro = [](const QString& inicio, const QString& chave, const QString& fim) {
            MessageDlg(inicio + chave + QStringLiteral("\r") + fim, mtError, {mbOK});
            Abort();
        };
        // Each document the CT-e refers to must be found for this company and be in the status its
        // type asks for.
        for (RxMemoryDocRelacionados->First(); !RxMemoryDocRelacionados->Eof(); RxMemoryDocRelacionados->Next()) {
            const QString chave = RxMemoryDocRelacionados->FieldByName(QStringLiteral("chaveacesso"))->AsString();
            // The query is closed before the new key is bound, and opening it again runs it for
            // this document.
            Q_BuscaNotaEntradaSaida->Close();
            Q_BuscaNotaEntradaSaida->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
            Q_BuscaNotaEntradaSaida->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
            Q_BuscaNotaEntradaSaida->Open();
            if (Q_BuscaNotaEntradaSaida->IsEmpty())
                erro(tg::DocRefNaoEncontrado, chave, tg::DocRefNaoEncontrado2);
            const QString tipo = Q_BuscaNotaEntradaSaida->FieldByName(QStringLiteral("TIPO"))->AsString();
            const QString situacao = Q_BuscaNotaEntradaSaida->FieldByName(QStringLiteral("SITUACAO"))->AsString();
            if (tipo == QLatin1String("E") && situacao != QLatin1String("F"))
                erro(tg::DocRefEntradaAberta, chave, tg::DocRefEntradaAberta2);
            if (tipo == QLatin1String("S") && situacao != QLatin1String("I"))
                erro(tg::DocRefSaida, chave, tg::DocRefSaida2);
        }
    }
    return true;
}

// The quantity of an item is written in the material's unit: a document unit the material
// neither is bought in nor converts would be taken as that unit one for one (76,55 KG as
// 76,55 UN). The clerk chooses the unit or registers the conversion first.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::verificaUnidadeConvertida()
{
    TDataSet* t = RxMemoryData;
    // Units are compared trimmed and in upper case, so "kg " and "KG" are one unit; the query
    // below raises the stored unit to upper case as well.
    auto texto = [t](const char* campo) { return t->FieldByName(QString::fromLatin1(campo))->AsString().trimmed().toUpper(); };
    // Four values decide the case. With KG in the document, UN in stock and UnidadeMaterial blank
    // or UN, the conversion table is asked. With CX in UnidadeMaterial a unit was already chosen
    // and the check ends; with UN in the document there is nothing to convert.
    const QString documento = texto("UnidadeMedida");
    const QString material = texto("ProdutoPara");
    const QString doMaterial = texto("UnidadeEstoque");
    const QString comprada = texto("UnidadeMaterial");
    // Only the fallback to the material's own unit is in doubt: a unit the clerk or a conversion
    // chose is one the material converts.
    if (documento.isEmpty() || material.isEmpty() || documento == doMaterial || (!comprada.isEmpty() && comprada != doMaterial))
        return;
    // The text stays the same from item to item and only the two values change, so it goes through
    // the save's prepared statements.
    TQuery* c = consultasGravacao_.abre({QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.CONVERSAO_UNIDADE"),
                                         QStringLiteral(" WHERE CODIGO_MATERIAL = :M AND UPPER(UNIDADE_MEDIDA_CONVERSAO) = :U")},
                                        {{QStringLiteral("M"), Variant(material.toDouble())}, {QStringLiteral("U"), Variant(documento)}});
    if (invoices::detalhe::inteiro(c->Fields(0)) > 0)
        return;
    // The caller's loop has switched the controls off, and the message ends that loop, so they are
    // restored before the box opens.
    RxMemoryData->EnableControls();
    paraGravacao(tg::UnidadeSemConversao(documento, t->FieldByName(QStringLiteral("id_item"))->AsString() + QStringLiteral(" - ")
                                                        + t->FieldByName(QStringLiteral("ProdutoDescricao"))->AsString(),
                                         material, doMaterial.isEmpty() ? comprada : doMaterial));
}

// The part of the save that is undone as a whole: an exception from any step reaches B_GravaClick,
// which rolls back. The checks and the automatic cost rows come first, then the header, whose key
// the later steps use, then what hangs from it.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaNaTransacao()
{
    // 12.
    for (TRxMemoryData* t : {RxMemoryData, RxMDistribuicaoCusto})
        if (t->State() == dsEdit || t->State() == dsInsert)
            t->Post();
    // 13.
    auto marcado = [this] {
        // The mark is read as text: blank, "0" and "False" in any letter case mean not marked, and
        // anything else, such as "1" or "True", means marked.
        const QString m = RxMemoryData->FieldByName(QStringLiteral("AgruparMaterial"))->AsString().trimmed();
        return !m.isEmpty() && m != QLatin1String("0") && m.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    };
    // This order holds until insereNotaEntrada sorts the rows by ProdutoPara alone, which changes
    // the order in which the later steps meet them.
    RxMemoryData->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    RxMemoryData->DisableControls();
    for (RxMemoryData->First(); !RxMemoryData->Eof(); RxMemoryData->Next()) {
        auto vazio = [this](const char* campo) {
            return RxMemoryData->FieldByName(QString::fromLatin1(campo))->AsString().trimmed().isEmpty();
        };
        // The controls come back on before the message, because the message leaves the loop
        // without reaching the line that restores them.
        auto exige = [&](const char* campo, const QString& mensagem) {
            if (vazio(campo)) {
                RxMemoryData->EnableControls();
                paraGravacao(mensagem);
            }
        };
        // A marked row may leave its mapping blank and skips the CFOP and unit checks too.
        if (!marcado()) {
            exige("ProdutoPara", tg::CampoProduto);
            exige("CfopPara", tg::CampoCfop);
            exige("IcmsPara", tg::CampoIcms);
            exige("IpiPara", tg::CampoIpi);
            exige("CofinsPara", tg::CampoCofins);
            // Runs after the blank check, so a CFOP is present. On an NF-e, a supplier CFOP of
            // 6102 asks for a first digit 2: 2102 passes and 1102 stops the save.
            ValidaDigitoCFOP();
            verificaUnidadeConvertida();
        }
        // Outside the exemption above: when remittance returns are tracked, a marked row needs its
        // outgoing invoice as well.
        if (vRealizaApontamentoRetornoNotaRemessa == 1)
            exige("SequencialNotaSaida", tg::CampoRemessa);
    }
    RxMemoryData->EnableControls();
    // 14, 15.
    GeraRateioCustoOrdemCompra();
    GeraRateioCustoMultiCTe();
    GeraRateioCustoFrete();
    // Comes after the three automatic distributions, so that it checks the shares the clerk typed
    // together with the generated ones.
    verificaDistribuicaoCusto();
    // 16.
    if (!RxMTitulos->IsEmpty() && !titulosConferem())
        paraGravacao(tg::TitulosNaoConferem);
    // One title without a due date is enough to stop the save; with no titles the loop does not
    // run.
    for (RxMTitulos->First(); !RxMTitulos->Eof(); RxMTitulos->Next())
        if (RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->IsNull())
            paraGravacao(tg::TituloSemVencimento);
    // 17 to 28.
    verificaEntidadeNota();
    // The key may carry the "NFe" prefix of the document's identifier, while the comparison is
    // made with the key alone, so the prefix is removed first.
    recusaChaveJaGravada(CodigoEmpresa, QString(ChaveAcessoNFe).remove(QStringLiteral("NFe")));
    // Obtains SequencialNotaImportada and writes the header. The steps that write rows of this
    // invoice have no key to refer to before this call.
    insereNotaEntrada();
    gravaOrdensCompraAnimais();
    gravaBoletinsOcorrencia();
    aprendeMateriaisFornecedor();
    agregaItens();
    aprendeConversoesEDePara();
    gravaItens();
    gravaDistribuicaoCusto();
    gravaOrdensCompraEntregues();
    gravaTitulosPagar();
    GravaDocumentosRelacionados(SequencialNotaImportada);
    // The document travels with the invoice: stored in the same transaction, whatever its length.
    GravaXMLNotaEntrada(SequencialNotaImportada);
    // Called at the end of the transaction, when the items of the invoice have been written; an
    // error in the package undoes the whole import with the rest.
    nd::consulta({QStringLiteral("begin begin KORVEL_PCP.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(:p_sequencial_nota_entrada); end; end;")},
             {{QStringLiteral("p_sequencial_nota_entrada"), Variant(SequencialNotaImportada)}})
        ->ExecSQL();
}

// Closes the committed invoice through the detail form, tells the clerk how it ended and opens the
// record. Nothing here undoes the import: a failed close leaves the invoice stored with whatever
// status it has.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::depoisDaGravacao()
{
    const double nota = SequencialNotaImportada;
    // The list that created this form, else the module's one.
    invoices::TF_Nota_Entrada_Novo* lista = qobject_cast<invoices::TF_Nota_Entrada_Novo*>(parent());
    // The cast gives null when this form's parent is not the list, and the module's list is taken
    // instead; that one may be null as well.
    if (!lista)
        lista = invoices::F_Nota_Entrada_Novo;
    // The list's own detail form is preferred to the module's. Without a list neither is used, and
    // the close is skipped.
    invoices::TF_Nota_Entrada_Detalhe_Novo* detalhe = lista ? lista->F_Detalhe : nullptr;
    if (lista && !detalhe)
        detalhe = invoices::F_Nota_Entrada_Detalhe_Novo;
    // In a multiple CT-e import no result box or progress panel is shown, and a failure is raised
    // as an exception instead.
    const bool multi = invoices::vImportacaoMultiCTe;
    QString situacaoFinal;
    if (lista && detalhe) {
        // 30 to 35.
        if (!multi) {
            // Centres the panel in the form: a width of 1000 and a panel of 400 put its left edge
            // at 300.
            pnlGerandoNota->SetLeft((width() - pnlGerandoNota->Width()) / 2);
            pnlGerandoNota->SetTop((height() - pnlGerandoNota->Height()) / 2);
            pnlGerandoNota->SetVisible(true);
            pnlGerandoNota->raise();
            // Painted at once, because the close below runs in this same call and the event loop
            // would not draw the panel before it ends.
            pnlGerandoNota->repaint();
        }
        TQuery* q = lista->Q_Nota_Entrada;
        q->Close();
        // The list's date filter is lifted and its status options are switched on, so that the new
        // invoice is found by its key whatever its date.
        q->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA"))->SetAsInteger(1);
        for (const char* p : {"ABERTA", "DIVERGENTE", "FECHADA", "ADVERTENCIA", "CANCELADA", "DENEGADA"})
            q->ParamByName(QString::fromLatin1(p))->SetAsString(QStringLiteral("S"));
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
        q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(nota);
        q->Open();
        // The detail form gets the invoice's key and the query holding its row before the close is
        // called on it.
        detalhe->SequenceNotaEntradaImportacao = nota;
        detalhe->MainTable = q;
        if (!multi)
            pnlGerandoNota->repaint();
        try {
            detalhe->b_conferir_notaClick(B_Grava);
        } catch (const std::exception&) {
            // An error in the close is not passed on, since the invoice is already committed. The
            // flag carries it to the messages below.
            invoices::vImportacaoComInconsistencia = true;
        }
        pnlGerandoNota->SetVisible(false);
        // What the close left, as stored: only a closed invoice is an import that went through.
        auto gravada = nd::abre({QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                                {{QStringLiteral("NOTA"), Variant(nota)}});
        // Read from the table again because the list's query was opened before the close and may
        // still show the earlier status. An empty status means the invoice was not found.
        situacaoFinal = gravada->IsEmpty() ? QString() : gravada->Fields(0)->AsString();
    }
    // 36.
    if (multi) {
        // Without a list the status stays empty and is refused here too. B_GravaClick adds the
        // document's number to the text, and the form stays open because Close is not reached.
        if (invoices::vImportacaoComInconsistencia || situacaoFinal != QLatin1String("F"))
            throw Exception(tg::MultiCTeInconsistente);
    } else if (!lista || !detalhe) {
        // Nothing here can close the invoice: the clerk is told where to do it.
        MessageBox(tg::Documento + NumeroNota + tg::NaoFechada, tg::Atencao, MB_OK | MB_ICONWARNING);
    } else if (invoices::vImportacaoComInconsistencia) {
        // Tested before the status, so an error during the close is reported as such even if the
        // invoice has a status to name.
        MessageBox(tg::Documento + NumeroNota + tg::ComInconsistencias, tg::Atencao, MB_OK | MB_ICONWARNING);
    } else if (situacaoFinal != QLatin1String("F")) {
        // Where the reason is: an item the close refused, or the divergences of the conference tab.
        const QString motivo = detalhe->MotivoAdvertencia();
        // The reason given by the detail form follows the status; when there is none, the text
        // points to the conference instead. Status D reads as "com DIVERGÊNCIAS".
        MessageBox(tg::Documento + NumeroNota + tg::NaoFechadaSituacao + descricaoSituacao(situacaoFinal)
                       + (motivo.isEmpty() ? tg::NaoFechadaConferencia : QStringLiteral(": ") + motivo),
                   tg::Atencao, MB_OK | MB_ICONWARNING);
    } else {
        // Reached only with status F and no error flagged.
        MessageBox(tg::Documento + NumeroNota + tg::Sucesso, tg::InformacaoCurta, MB_OK | MB_ICONINFORMATION);
    }
    // 37.
    if (lista && detalhe) {
        // The list's query still holds the row of this invoice, and the detail form opens on it,
        // whether the invoice was closed or not.
        TQuery* tabela = lista->Q_Nota_Entrada;
        detalhe->AlteraRegistro(tabela);
    }
    Close();
}

// --- the partner and the header row ----------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::verificaEntidadeNota()
{
    // A category marked as a return takes the partner from the clients; any other takes it from
    // the suppliers.
    const bool devolucao = invoices::detalhe::inteiro(campoOuNulo(q_CategoriaEntrada, "DEVOLUCAO")) == 1;
    const invoices::detalhe::Valores entidade{{QStringLiteral("ID_ENTIDADE"), Variant(IdEntidade)}};
    // Cleared first, so that a client found in an earlier attempt does not stay with an invoice
    // that is not a return.
    CodigoClienteDevolucao = 0;
    if (!devolucao) {
        auto q = nd::abre({QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE")}, entidade);
        if (q->IsEmpty()) {
            codFornec = 0;
            throw Exception(nNF + tg::EntidadeFornecedor);
        }
        codFornec = q->Fields(0)->AsFloat();
        codigo_fornecedor = codFornec;
    } else {
        auto q = nd::abre({QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVEL_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE")}, entidade);
        if (q->IsEmpty())
            throw Exception(nNF + tg::EntidadeCliente);
        CodigoClienteDevolucao = q->Fields(0)->AsFloat();
    }
    // Asked of the entity itself, so it covers a client of a return as well as a supplier.
    if (U_Rotinas_BD::EntidadeAtiva(IdEntidade) == 0)
        throw Exception(nNF + tg::FornecedorInativo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::insereNotaEntrada()
{
    RxMemoryData->SetIndexFieldNames(QStringLiteral("ProdutoPara"));
    // The key is taken before the insert, so the header and the rows that depend on it share it. A
    // sequence does not go back with a rollback, so a failed save leaves a gap in the numbers.
    const double chave = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA"));
    SequencialNotaImportada = chave;
    // The detail form, when it exists, is given the new key already here, before the header is
    // inserted.
    if (invoices::F_Nota_Entrada_Detalhe_Novo)
        invoices::F_Nota_Entrada_Detalhe_Novo->SequenceNotaEntradaImportacao = chave;

    const bool devolucao = invoices::detalhe::inteiro(campoOuNulo(q_CategoriaEntrada, "DEVOLUCAO")) == 1;
    const bool cte = vTipoDocumentoXML == QLatin1String("CTe");
    Variant totalProdutos, valorServico;
    if (vCategoriaServico != 0 || cte) {
        // A CT-e is a service whatever its category: its value stays on the header, where the
        // close compares it with the freight item and recomputes the total from it.
        totalProdutos = Variant(0.0);
        // The value goes to one of two columns. A service category with products of 500 writes 0
        // and 500; an ordinary one writes 500 and 0. A CT-e uses the member valorServico, written
        // with this-> because the local variable of the same name hides it.
        valorServico = Variant(comum::numeroOuZero(cte ? this->valorServico : TotalProdutos));
    } else {
        totalProdutos = Variant(comum::numeroOuZero(TotalProdutos));
        valorServico = Variant(0.0);
    }
    // C is the starting value and stays for a CT-e or when no NF-e is loaded. In an NF-e, modFrete
    // "0" keeps C and any other code, such as "1", gives F.
    QString tipoFrete = QStringLiteral("C");
    if (!cte && DocXML && DocXML->Get_NFe()->Get_infNFe()->Get_transp()->Get_modFrete() != QLatin1String("0"))
        tipoFrete = QStringLiteral("F");

    const comum::ModeloDocumento modelo = comum::modeloDocumento(Especie);
    Variant ligacao, tensao;
    // The connection type and voltage group come from the company's parameters for energy models
    // alone, as 0 when they are not set. For other models both are written as null.
    if (comum::modeloEnergia(modelo.codigo)) {
        auto p = nd::abre({QStringLiteral("SELECT NVL(CODIGO_TIPO_LIGACAO, 0), NVL(CODIGO_GRUPO_TENSAO, 0) FROM KORVEL_MAT.PARAMETRO_MATERIAIS"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                      {{QStringLiteral("CODIGO_EMPRESA"), Variant(CodigoEmpresa)}});
        ligacao = p->IsEmpty() ? Variant(0) : p->Fields(0)->Value();
        tensao = p->IsEmpty() ? Variant(0) : p->Fields(1)->Value();
    }
    // This form binds the city's code as the document's text (the older ones as a number).
    auto cidade = [](const QString& ibge) { return comum::cidadeDoIbge(ibge, [](const QString& c) { return Variant(c); }); };
    Variant contrato, vencimento;
    // Contract and due date stay null unless this is a contract expense. The two controls are
    // looked up by object name, so those names must be kept.
    if (contrato_despesa == 1) {
        contrato = Variant(comum::inteiroDoTexto(findChild<TEdit*>(QStringLiteral("edtContrato"))->Text()));
        vencimento = Variant::FromDate(comum::dia(findChild<TcxDateEdit*>(QStringLiteral("edtDataVencimento"))->Date()));
    }
    // This form enters the day alone, and binds it for the book's date as well.
    nd::Valores valores = comum::valoresCabecalho(*this, chave, devolucao);
    // Adds this form's own values to the common header ones. Each name must match a placeholder of
    // the insert below.
    valores.insert(valores.end(), {{QStringLiteral("DATA_ENTRADA"), Variant::FromDate(comum::dia(edt_Data->Date()))},
                                   {QStringLiteral("TOTAL_PRODUTOS"), totalProdutos},
                                   {QStringLiteral("VALOR_SERVICO"), valorServico},
                                   {QStringLiteral("TIPO_FRETE"), Variant(tipoFrete)},
                                   {QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), modelo.id},
                                   {QStringLiteral("CODIGO_TIPO_LIGACAO"), ligacao},
                                   {QStringLiteral("CODIGO_GRUPO_TENSAO"), tensao},
                                   {QStringLiteral("ORIGEM_FRETE"), cidade(cMunicipioOrigem)},
                                   {QStringLiteral("DESTINO_FRETE"), cidade(cMunicipioDestino)},
                                   {QStringLiteral("ID_MODALIDADE_TRANSPORTE"),
                                    vIdModalidadeTransporte >= 1 ? Variant(vIdModalidadeTransporte) : Variant()},
                                   {QStringLiteral("ID_CONTRATO"), contrato},
                                   {QStringLiteral("VENCIMENTO_PARCELA"), vencimento}});
    // Columns and values pair by position, so a new column needs its value at the same place. The
    // run of zeros covers BASE_ICMS to VALOR_IMPOSTO_IMPORTACAO. SITUACAO starts as A, open, and
    // IMPORTADA as 1; the close later decides the final status.
    nd::consulta({QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA,"),
              QStringLiteral("  NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, DATA_LIVRO, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS,"),
              QStringLiteral("  TOTAL_PRODUTOS, VALOR_SERVICO, SENHA, CONFERIDA, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS,"),
              QStringLiteral("  BASE_IPI, ALIQUOTA_IPI, ISENTOS_IPI, OUTRAS_IPI, VALOR_TRANSFERIDO, COMPLEMENTO, IMPRESSAO_BASE_ICMS,"),
              QStringLiteral("  NECESSITA_AJUSTE_MANUAL, ACERTO_PESSOA_JURIDICA, VALOR_IMPOSTO_IMPORTACAO, VALOR_IPI, FRETE, PESO_BRUTO,"),
              QStringLiteral("  PESO_LIQUIDO, SUBSTITUICAO_ICMS, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO, TIPO_FRETE, ESPECIE_VOLUMES,"),
              QStringLiteral("  ORIGEM, UF, PLACA_VEICULO, UF_PLACA, CODIGO_INDICE, CHAVE_ACESSO_NFE, ID_MODELO_DOCUMENTO_EFD,"),
              QStringLiteral("  SEQUENCIAL_CONDICAO_PAGAMENTO, IMPORTADA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO, ORIGEM_FRETE, DESTINO_FRETE,"),
              QStringLiteral("  ID_MODALIDADE_TRANSPORTE, ID_CONTRATO, VENCIMENTO_PARCELA)"),
              QStringLiteral("VALUES (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR, :CODIGO_CLIENTE, :CODIGO_EMPRESA,"),
              QStringLiteral("  :NOTA_ENTRADA, :SERIE, :ESPECIE, :DATA_EMISSAO, :DATA_ENTRADA, :DATA_ENTRADA, :DESPESAS_ACESSORIAS, :VALOR_TOTAL,"),
              QStringLiteral("  :DESCONTOS, :TOTAL_PRODUTOS, :VALOR_SERVICO, :SENHA, 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"),
              QStringLiteral("  :VALOR_IPI, :FRETE, :PESO_BRUTO, :PESO_LIQUIDO, :SUBSTITUICAO_ICMS, 'A', :SEQUENCIAL_CATEGORIA_ENTRADA, :USUARIO,"),
              QStringLiteral("  :TIPO_FRETE, :ESPECIE_VOLUMES, 'M', :UF, :PLACA_VEICULO, :UF_PLACA, 1, :CHAVE_ACESSO_NFE, :ID_MODELO_DOCUMENTO_EFD,"),
              QStringLiteral("  NULL, 1, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO, :ORIGEM_FRETE, :DESTINO_FRETE, :ID_MODALIDADE_TRANSPORTE,"),
              QStringLiteral("  :ID_CONTRATO, :VENCIMENTO_PARCELA)")},
             valores)
        ->ExecSQL();
}

} // namespace korvel::xml_import
