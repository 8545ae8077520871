// "&Importar" of the version-2 form: the checks of what the clerk reviewed, one unit of work that
// writes the new invoice with its header, items, costs, order links, titles, related documents
// and stored XML and learns the confirmed mappings, then the hand-over of the invoice to the
// invoice list and its detail form. This source holds the order of the steps, the checks, the
// header and what follows the commit.
#include "xml_import/campos_gravacao.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_gravacao.h"

#include "bindings/procCTe_v200.h"
#include "bindings/procNFe_v310.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/core/unidade_trabalho.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/valores_decimais.h"
#include "platform/data/database.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
namespace nd = invoices::detalhe;

namespace {

const QString kInformacao = QStringLiteral(".:: Informação ::.");
const QString kNaoRealizada = QStringLiteral("Importação não realizada!");
const QString kInativo = QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
// The savepoint of a save that runs inside work its caller has not committed yet.
const QString kPontoSalvamento = QStringLiteral("KRV_IMPORTACAO_V2");



using campos::marcado;

} // namespace

// Keeps the message before raising, because the failure step of B_GravaClick shows it in place of
// the abort's own text. It does not return, and callers rely on that: the code after a refusal
// assumes the check passed.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::recusa(const QString& mensagem, const QString& titulo)
{
    ultimaRecusa_ = mensagem;
    MessageBox(mensagem, titulo, MB_OK | MB_ICONINFORMATION);
    Abort();
}

// The same contract as recusa, with a dialog whose kind the caller chooses, such as mtWarning or
// mtError.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::recusaDialogo(const QString& mensagem, int tipo)
{
    ultimaRecusa_ = mensagem;
    MessageDlg(mensagem, TMsgDlgType(tipo), {mbOK});
    Abort();
}

// --- the whole save -----------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_GravaClick(QObject*)
{
    // 1.
    geraCustoMedio = false;
    // Zero stands for no category. It is not set on the form here, and validaEditores then refuses
    // the save.
    const qint64 categoria = comum::inteiroDoTexto(edt_CategoriaEntrada->Text());
    if (categoria != 0)
        SetSeqCategoriaEntrada(Variant(categoria));
    // 2.
    validaEditores();

    // Cleared just before the work starts, so that an abort inside it is not explained with the
    // message of an earlier refusal.
    ultimaRecusa_.clear();
    // 3. The save's own unit of work: a transaction of its own, or, inside work a caller has not
    // committed, a savepoint, so that neither a failure loses the caller's work nor the save
    // commits it.
    // 27, first action: the commit.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // The first function is the work and the second runs when the work fails. The second rethrows
    // the current exception to inspect it, so it must be called while that exception is still
    // being handled. The result tells whether the transaction was the save's own, which decides
    // the file move and the later commit.
    const bool propria = framework::UnidadeDeTrabalho(db, kPontoSalvamento, [this] { gravaNaTransacao(); }, [this] {
        // The number belongs to an invoice that is being undone, so it is dropped. Controls are
        // enabled again because an exception out of the row loop in confereLinhas would otherwise
        // leave the grid disabled.
        SequencialNotaImportada = 0;
        RxMemoryData->EnableControls();
        try {
            throw;
        } catch (const std::exception& e) {
            // A check that ended the save with its message: the message says why, not the abort.
            const QString mensagem = dynamic_cast<const EAbort*>(&e) && !ultimaRecusa_.isEmpty() ? ultimaRecusa_ : ExceptionMessage(e);
            // The clerk gets a single text, the fixed heading followed by the reason. What is not
            // a std::exception passes this catch unchanged.
            throw Exception(kNaoRealizada + QStringLiteral("\r\r") + mensagem);
        }
    });
    // Reached only when the unit of work ended without an exception.
    depoisDaGravacao(propria);
}

// Checks the dates and the category before the unit of work begins, so a refusal here has nothing
// to roll back and is not wrapped in the "not carried out" heading.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::validaEditores()
{
    comum::confereDatas(edt_Data, edt_DataEmi, [this](const QString& m) { recusa(prefixoMensagem() + m, kInformacao); });
    if (comum::inteiroDoTexto(edt_CategoriaEntrada->Text()) == 0) {
        // Focus is moved before the refusal, because recusa does not return.
        if (edt_CategoriaEntrada->CanFocus())
            edt_CategoriaEntrada->SetFocus();
        recusa(prefixoMensagem() + txt_gravacao::Categoria, kInformacao);
    }
}

// Runs the steps in a fixed order. Open edits are posted first since the checks walk the tables,
// and the checks come before insereNotaEntrada so that a refused document draws no number from the
// sequence. The items, related documents and stored XML follow the header they belong to.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaNaTransacao()
{
    // 4.
    for (TRxMemoryData* t : {RxMemoryData, RxMDistribuicaoCusto})
        if (t->State() == dsEdit || t->State() == dsInsert)
            t->Post();
    // 5.
    confereLinhas();
    // 6, 7.
    propoeDistribuicaoCusto();
    // Comes after the proposal, so the rows just proposed are compared with the items too.
    confereDistribuicao();
    // 8.
    confereTitulos();
    // 9, 10.
    verificaEntidadeNota();
    // 11.
    insereNotaEntrada();
    // Read only now because insereNotaEntrada is what sets it; the later steps that take the key
    // as an argument get this copy.
    const double nota = SequencialNotaImportada;
    // 12.
    verificaOrdemCompraDireta();
    // 13 to 17.
    gravaItensDoDocumento();
    // 18 to 20.
    gravaDistribuicaoCusto();
    gravaOrdensCompraEntregues();
    gravaTitulosPagar();
    // 21.
    gravaDocumentosRelacionados(nota);
    // 22.
    nd::consulta({QStringLiteral("begin KORVEL_PCP.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(:p_sequencial_nota_entrada); end;")},
                 {{QStringLiteral("p_sequencial_nota_entrada"), Variant(nota)}})
        ->ExecSQL();
    // 23.
    gravaXMLNotaEntrada(nota);
    // 25. The file move of step 24 waits for the commit: a file moved for a save that is then
    // rolled back would be lost to the next batch.
    atualizaDadosCustoMedioUnitario(nota);
}

// --- checks in the transaction -------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::confereLinhas()
{
    // Checks that the grid is complete, then each row's required fields and CFOP. The first
    // failure ends the save.
    TRxMemoryData* t = RxMemoryData;
    // Every item of the document is in the grid: a grid left short by a matching that stopped
    // would make an invoice of part of the document.
    const bool nfe = vEspecieXML == QLatin1String("NFe");
    int esperadas = 0;
    if (nfe) {
        esperadas = DocXML->Get_NFe()->Get_infNFe()->Get_det()->Count();
    } else {
        // A CTe has one row for each component of its service value, and at least one: no
        // components expect 1 row, three expect 3.
        esperadas = std::max(1, DocXMLCTe->Get_CTe()->Get_infCte()->Get_vPrest()->Get_Comp()->Count());
    }
    // Too many rows are refused as well as too few.
    if (t->RecordCount() != esperadas)
        recusa(prefixoMensagem() + QStringLiteral("A grade tem %1 de %2 itens do documento. Confirme a Categoria de Entrada novamente para associar todos "
                                    "os itens.")
                         .arg(t->RecordCount())
                         .arg(esperadas));
    t->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    t->DisableControls();
    for (t->First(); !t->Eof(); t->Next()) {
        // Such a row still counted in the total above, but neither its required fields nor its
        // CFOP are checked.
        if (marcado(t))
            continue;
        for (const comum::CampoExigido& c : comum::camposParaExigidos())
            if (t->FieldByName(QString::fromLatin1(c.campo))->AsString().trimmed().isEmpty()) {
                // The refusal raises, so the enabling after the loop would not be reached. The
                // cursor still stands on the faulty row at this point, and the grid shows it.
                t->EnableControls();
                recusa(prefixoMensagem() + c.mensagem, c.titulo);
            }
        // Called before CfopPara is read, so that the length test sees the value this step leaves
        // in the row.
        ValidaDigitoCFOP();
        const QString cfop = t->FieldByName(QStringLiteral("CfopPara"))->AsString();
        // Only the length is tested here: "110" is refused and "1102" passes.
        if (cfop.size() < 4) {
            t->EnableControls();
            recusaDialogo(prefixoMensagem() + QStringLiteral("O Campo CFOP Para ") + cfop + QStringLiteral(" não pode ser menor que 4 dígitos."), mtWarning);
        }
    }
    t->EnableControls();
}

// Compares, material by material, the net value of the direct-application items with the amounts
// distributed to them. It sums the distribution from an auxiliary copy, so the filter and the
// cursor used for the sums do not disturb the clerk's table.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::confereDistribuicao()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    TRxMemoryData* aux = RxMDistribuicaoCustoAux;
    // Both filters go off so that every distribution row is copied, and the copy is emptied so
    // that rows of an earlier attempt are not summed again.
    d->SetFiltered(false);
    aux->SetFiltered(false);
    aux->EmptyTable();
    for (d->First(); !d->Eof(); d->Next()) {
        aux->Append();
        for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado", "CodigoContaContabil", "Valor"})
            aux->FieldByName(QString::fromLatin1(c))->SetValue(d->FieldByName(QString::fromLatin1(c))->Value());
        // A row without a cost object leaves the field unset in the copy.
        if (!d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->IsNull())
            aux->FieldByName(QStringLiteral("CodigoObjetoCusto"))->SetValue(d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->Value());
        aux->Post();
    }
    TRxMemoryData* t = RxMemoryData;
    // The order puts rows of the same material next to each other, which the inner loop needs to
    // sum a material in one pass.
    t->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    t->First();
    while (!t->Eof()) {
        // A row without direct application needs no distribution and is stepped over alone.
        if (t->FieldByName(QStringLiteral("AplicacaoDireta"))->AsInteger() != 1) {
            t->Next();
            continue;
        }
        const QString material = t->FieldByName(QStringLiteral("ProdutoPara"))->AsString();
        const qint64 codigo = comum::inteiroDistribuicao(material);
        Valor itens;
        // The inner loop moves the cursor to the first row of the next material, so the outer loop
        // must not advance again. The end test comes first, because there is no row to read after
        // the last one.
        while (!t->Eof() && comum::inteiroDistribuicao(t->FieldByName(QStringLiteral("ProdutoPara"))->AsString()) == codigo) {
            itens += Valor::De(t->FieldByName(QStringLiteral("ProdutoValorLiquido")));
            t->Next();
        }
        // The code is set before the filter goes on, and the filter goes off after the sum, so
        // each material starts again from the whole copy.
        CodigoProdutoAux = double(codigo);
        aux->SetFiltered(true);
        Valor distribuido;
        for (aux->First(); !aux->Eof(); aux->Next())
            distribuido += Valor::De(aux->FieldByName(QStringLiteral("Valor")));
        aux->SetFiltered(false);
        // Both sums are compared in whole units. Items of 100.30 and a distribution of 99.80 both
        // round to 100 and pass; 100.40 against 100.60 gives 100 and 101 and is refused, although
        // the gap is smaller.
        if (itens.ArredondaPar(0) != distribuido.ArredondaPar(0)) {
            recusaDialogo(QStringLiteral("Valor da Distribuição Financeira não confere com os itens da nota. Item:") + material, mtWarning);
        }
    }
}

// Compares the sum of the titles with the document's total, rounded to the given number of places.
// A document without titles passes unchecked.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::confereTitulos(int casas)
{
    if (RxMTitulos->IsEmpty())
        return;
    Valor soma;
    for (RxMTitulos->First(); !RxMTitulos->Eof(); RxMTitulos->Next()) {
        TField* valor = RxMTitulos->FieldByName(QStringLiteral("Valor"));
        // A title without an amount cannot be paid: the sum it would go into has no number.
        if (valor->IsNull())
            throw Exception(QStringLiteral("Título a Pagar sem valor: informe o valor de cada título ou exclua o título."));
        soma += Valor::De(valor);
    }
    // With two places, titles of 33.33, 33.33 and 33.34 add up to 100.00 and match a total of
    // 100.00; a third title of 33.33 gives 99.99 and is refused.
    if (soma.ArredondaPar(casas) != Valor::De(comum::numeroOuZero(ValorTotal)).ArredondaPar(casas))
        recusa(prefixoMensagem() + QStringLiteral("Valor dos Títulos não confere com os itens da nota."));
}

// Finds who the invoice is booked against: a client for a return category, a supplier otherwise.
// Both are searched by the same entity, and the codes found are kept in the form.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::verificaEntidadeNota()
{
    // Without a category row the document is treated as an ordinary entry.
    const bool devolucao = !q_CategoriaEntrada->IsEmpty() && nd::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("DEVOLUCAO"))) == 1;
    const nd::Valores entidade{{QStringLiteral("ID_ENTIDADE"), Variant(IdEntidade)}};
    // Reset first, so that the client of an earlier return is not carried into an ordinary entry.
    CodigoClienteDevolucao = 0;
    if (!devolucao) {
        auto q = nd::abre({QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE")}, entidade);
        if (q->IsEmpty()) {
            codFornec = 0;
            recusa(prefixoMensagem() + QStringLiteral("Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."));
        }
        codFornec = q->Fields(0)->AsFloat();
        codigo_fornecedor = codFornec;
    } else {
        auto q = nd::abre({QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVEL_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE")}, entidade);
        if (q->IsEmpty())
            recusa(prefixoMensagem() + QStringLiteral("Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        CodigoClienteDevolucao = q->Fields(0)->AsFloat();
    }
    // Applies to both kinds, and only after the entity proved to be registered in the right role.
    if (U_Rotinas_BD::EntidadeAtiva(IdEntidade) == 0) {
        recusaDialogo(kInativo, mtError);
    }
}

// --- the header row ----------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::insereNotaEntrada()
{
    // Replaces the order by material and group that the checks left on the table.
    RxMemoryData->SetIndexFieldNames(QStringLiteral("ProdutoPara"));
    // The key is drawn before the insert so that the same number can be bound to the header and
    // kept for the later steps. A rollback does not give a sequence value back, so the numbers may
    // have gaps.
    const double chave = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA"));
    SequencialNotaImportada = chave;
    const bool devolucao = !q_CategoriaEntrada->IsEmpty() && nd::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("DEVOLUCAO"))) == 1;
    const bool cte = vEspecieXML == QLatin1String("CTe");
    // A CTe keeps "C". An NFe keeps it only for modality "0"; "1", "9" or an empty modality give
    // "F". The CTe test must come first, because modalidadeFrete reads the NFe document.
    QString tipoFrete = QStringLiteral("C");
    if (!cte && modalidadeFrete() != QLatin1String("0"))
        tipoFrete = QStringLiteral("F");
    const comum::ModeloDocumento modelo = comum::modeloDocumento(Especie);
    Variant ligacao, tensao;
    // Connection type and voltage group are filled only for the energy models. There a missing
    // parameter row or a null column becomes 0; for other models both values stay unset.
    if (comum::modeloEnergia(modelo.codigo)) {
        // Closed before the parameter changes, so that the rows read belong to this company and
        // not to an earlier opening.
        Q_ParametrosMateriais->Close();
        Q_ParametrosMateriais->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(CodigoEmpresa);
        Q_ParametrosMateriais->Open();
        const bool tem = !Q_ParametrosMateriais->IsEmpty();
        ligacao = tem && !Q_ParametrosMateriais->Fields(0)->IsNull() ? Q_ParametrosMateriais->Fields(0)->Value() : Variant(0);
        tensao = tem && !Q_ParametrosMateriais->Fields(1)->IsNull() ? Q_ParametrosMateriais->Fields(1)->Value() : Variant(0);
    }
    // This form binds the city's code as a number (the current one as the document's text).
    auto cidade = [](const QString& ibge) {
        return comum::cidadeDoIbge(ibge, [](const QString& c) { return Variant(comum::numeroOuZero(c)); });
    };
    // This form keeps the entry's time in DATA_ENTRADA and its day in DATA_LIVRO.
    nd::Valores valores = comum::valoresCabecalho(*this, chave, devolucao);
    // These values complete the common ones, and together they must cover each named parameter of
    // the insert. Goods and service totals exclude each other: a CTe stores 0 in TOTAL_PRODUTOS
    // and its amount in VALOR_SERVICO, an NFe the reverse.
    valores.insert(valores.end(), {{QStringLiteral("DATA_ENTRADA"), Variant::FromDate(edt_Data->Date())},
                                   {QStringLiteral("DATA_LIVRO"), Variant::FromDate(comum::dia(edt_Data->Date()))},
                                   {QStringLiteral("TOTAL_PRODUTOS"), Variant(cte ? 0.0 : comum::numeroOuZero(TotalProdutos))},
                                   {QStringLiteral("VALOR_SERVICO"), Variant(cte ? comum::numeroOuZero(valorServico) : 0.0)},
                                   {QStringLiteral("TIPO_FRETE"), Variant(tipoFrete)},
                                   {QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), modelo.id},
                                   {QStringLiteral("CODIGO_TIPO_LIGACAO"), ligacao},
                                   {QStringLiteral("CODIGO_GRUPO_TENSAO"), tensao},
                                   {QStringLiteral("ORIGEM_FRETE"), cidade(cMunicipioOrigem)},
                                   {QStringLiteral("DESTINO_FRETE"), cidade(cMunicipioDestino)}});
    // Columns and values pair up by position, and several values are literals: after 'N' for
    // CONFERIDA, fifteen zeros run from BASE_ICMS to VALOR_IMPOSTO_IMPORTACAO. A column added to
    // one list needs its value at the same place in the other.
    nd::consulta(
        {QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA,"),
         QStringLiteral("  NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, DATA_LIVRO, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS,"),
         QStringLiteral("  TOTAL_PRODUTOS, VALOR_SERVICO, SENHA, CONFERIDA, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS,"),
         QStringLiteral("  BASE_IPI, ALIQUOTA_IPI, ISENTOS_IPI, OUTRAS_IPI, VALOR_TRANSFERIDO, COMPLEMENTO, IMPRESSAO_BASE_ICMS,"),
         QStringLiteral("  NECESSITA_AJUSTE_MANUAL, ACERTO_PESSOA_JURIDICA, VALOR_IMPOSTO_IMPORTACAO, VALOR_IPI, FRETE, PESO_BRUTO,"),
         QStringLiteral("  PESO_LIQUIDO, SUBSTITUICAO_ICMS, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO, TIPO_FRETE, ESPECIE_VOLUMES,"),
         QStringLiteral("  ORIGEM, UF, PLACA_VEICULO, UF_PLACA, CODIGO_INDICE, CHAVE_ACESSO_NFE, ID_MODELO_DOCUMENTO_EFD,"),
         QStringLiteral("  SEQUENCIAL_CONDICAO_PAGAMENTO, IMPORTADA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO, ORIGEM_FRETE, DESTINO_FRETE)"),
         QStringLiteral("VALUES (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR, :CODIGO_CLIENTE, :CODIGO_EMPRESA,"),
         QStringLiteral("  :NOTA_ENTRADA, :SERIE, :ESPECIE, :DATA_EMISSAO, :DATA_ENTRADA, :DATA_LIVRO, :DESPESAS_ACESSORIAS, :VALOR_TOTAL,"),
         QStringLiteral("  :DESCONTOS, :TOTAL_PRODUTOS, :VALOR_SERVICO, :SENHA, 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"),
         QStringLiteral("  :VALOR_IPI, :FRETE, :PESO_BRUTO, :PESO_LIQUIDO, :SUBSTITUICAO_ICMS, 'A', :SEQUENCIAL_CATEGORIA_ENTRADA, :USUARIO,"),
         QStringLiteral("  :TIPO_FRETE, :ESPECIE_VOLUMES, 'M', :UF, :PLACA_VEICULO, :UF_PLACA, 1, :CHAVE_ACESSO_NFE, :ID_MODELO_DOCUMENTO_EFD,"),
         QStringLiteral("  NULL, 1, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO, :ORIGEM_FRETE, :DESTINO_FRETE)")},
        valores)
        ->ExecSQL();
}

// Reads the NFe document, so it may be called only when the import is an NFe.
QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::modalidadeFrete() const
{
    return DocXML->Get_NFe()->Get_infNFe()->Get_transp()->Get_modFrete();
}

// --- the stored document --------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaXMLNotaEntrada(double nota)
{
    // Whole, as a large text, whatever its length, and as the opener handed it over.
    auto q = nd::consulta({QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ARQUIVO_XML = :ARQUIVO_XML WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA")});
    // The component's own XML is used only when the opener left no text.
    q->ParamByName(QStringLiteral("ARQUIVO_XML"))->SetAsMemo(TextoDocumentoXML.isEmpty() ? XMLDocument1->XML() : TextoDocumentoXML);
    // The update finds the header by its key, so it has to run after insereNotaEntrada and in the
    // same unit of work.
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(nota);
    q->ExecSQL();
}

// --- after the commit ---------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::posicionaNotaImportada(double nota)
{
    // Without an open invoice list there is nothing to position, and the save still counts as
    // done.
    invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo;
    if (!lista)
        return;
    // The list's refresh commits what the connection holds: inside a caller's uncommitted work
    // only the list's invoices are read again.
    if (TDatabase::FindDatabase(QStringLiteral("Data_Base"))->InTransaction())
        lista->Q_Nota_Entrada->Close();
    else
        lista->FormShow(this);
    TQuery* q = lista->Q_Nota_Entrada;
    // The query may be open after the list's refresh, and its parameters are about to change, so
    // it is closed on both paths.
    q->Close();
    // The company chosen in the list wins; the document's company is used when that query is
    // closed or empty.
    const Variant empresa = lista->Q_Empresa->Active() && !lista->Q_Empresa->IsEmpty()
                                ? lista->Q_Empresa->FieldByName(QStringLiteral("codigo_empresa"))->Value()
                                : Variant(CodigoEmpresa);
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(nota);
    // The list holds the new invoice whatever its date and status filters.
    q->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA"))->SetAsInteger(1);
    // All six status flags are switched on together, so that the status of the new invoice cannot
    // hide it.
    for (const char* s : {"ABERTA", "DIVERGENTE", "FECHADA", "ADVERTENCIA", "CANCELADA", "DENEGADA"})
        q->ParamByName(QString::fromLatin1(s))->SetAsString(QStringLiteral("S"));
    q->Open();
    // An existing detail form gets its items reloaded for the new number and is told that the
    // invoice came from an import.
    if (invoices::TF_Nota_Entrada_Detalhe_Novo* detalhe = lista->F_Detalhe) {
        detalhe->Q_Item_Entrada->Close();
        detalhe->Q_Item_Entrada->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetAsFloat(nota);
        detalhe->Q_Item_Entrada->Open();
        detalhe->solicita_boletim_ocorrencia = 0;
        detalhe->SequenceNotaEntradaImportacao = nota;
        invoices::vNotaImportacaoXML = true;
        // The query must already be open here, since its row tells whether the invoice is a
        // return. If it found no row, 0 is passed, as for an ordinary entry.
        detalhe->HabilitaFornecedorOuCliente(q->IsEmpty() ? 0 : int(q->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger()));
    }
    if (pnlGerandoNota)
        pnlGerandoNota->repaint();
}

// Carries out what follows a successful save: file move, list, message and detail form. One try
// block encloses these steps, so that a failure in any of them is reported with the invoice's
// number and not as a failed import.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::depoisDaGravacao(bool transacaoPropria)
{
    const double nota = SequencialNotaImportada;
    try {
        // 24. Only once the invoice is committed does its file leave the batch's folder; inside a
        // caller's work the file stays for the caller's own commit.
        if (transacaoPropria && F_Dados_XML_Novo)
            F_Dados_XML_Novo->moverXML();
        // 26.
        if (!pnlGerandoNota) {
            // The panel is created at the first save and belongs to the form; later saves reuse it
            // and only set its place again.
            pnlGerandoNota = new TPanel(this);
            pnlGerandoNota->setObjectName(QStringLiteral("pnlGerandoNota"));
            pnlGerandoNota->SetCaption(QStringLiteral("Aguarde, criando nota!"));
            pnlGerandoNota->SetBounds(400, 264, 300, 60);
        }
        pnlGerandoNota->SetLeft(400);
        pnlGerandoNota->SetTop(264);
        pnlGerandoNota->SetVisible(true);
        // Repaint draws at once. A deferred update would wait for the event loop, which does not
        // run while this method is busy.
        pnlGerandoNota->repaint();
        // 27.
        try {
            posicionaNotaImportada(nota);
        } catch (...) {
            // The panel is hidden before the error goes on to the outer handler, so the waiting
            // notice does not stay on screen.
            pnlGerandoNota->SetVisible(false);
            throw;
        }
        pnlGerandoNota->SetVisible(false);
        // 28.
        TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
        // Ends a transaction that is still open after the list was read again. Inside a caller's
        // work nothing is committed, because that decision is the caller's.
        if (transacaoPropria && db->InTransaction())
            db->Commit();
        // 29.
        MessageBox(QStringLiteral("Documento ") + NumeroNota + QStringLiteral(" - Dados Importados com sucesso."), QStringLiteral("Informação"),
                   MB_OK | MB_ICONINFORMATION);
        // 30.
        if (invoices::F_Nota_Entrada_Novo && invoices::F_Nota_Entrada_Novo->F_Detalhe)
            invoices::F_Nota_Entrada_Novo->B_AlteraClick(this);
    } catch (const std::exception& e) {
        // The invoice is committed: the clerk is told so, never asked to import it again.
        throw Exception(QStringLiteral("Documento ") + NumeroNota + QStringLiteral(" - A nota foi gravada (nota de entrada ")
                        + QString::number(qint64(nota)) + QStringLiteral("), mas a etapa seguinte falhou: ") + ExceptionMessage(e)
                        + QStringLiteral("\rNão importe o documento novamente: abra a nota na tela de Notas de Entrada."));
    }
    // Reached only when each step succeeded; after a failure the exception leaves the form open.
    Close();
}

} // namespace korvel::xml_import
