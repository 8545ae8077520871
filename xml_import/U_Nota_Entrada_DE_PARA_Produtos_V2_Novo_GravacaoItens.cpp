// The version-2 save from the grid on: the rows folded into one item per material, the items with
// their entry taxes, the mappings the clerk confirmed learnt for the next import, and the cost
// rows, delivered orders and payable titles of the new invoice.
#include "xml_import/campos_gravacao.h"
#include "xml_import/situacoes_tributarias.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
namespace nd = invoices::detalhe;
using nd::Valores;

namespace {

using campos::campo;
using campos::texto;
using campos::valor;
using campos::marcado;
using campos::tresDigitos;



// Runs a statement that returns no rows. The lines are joined into one SQL text and the values are
// matched to its markers by name, so a marker may appear several times in the text and still needs
// only one entry in the list.
void executa(const QStringList& linhas, const Valores& valores) { nd::consulta(linhas, valores)->ExecSQL(); }

// One mapping of the category: written over the row of its key, or a new row.
void aprendeDePara(const char* tabela, const char* colunaId, const char* sequencia, const char* colunaDe, const char* colunaPara,
                   const Variant& categoria, const QString& de, const QString& para)
{
    // Table and column names go into the text itself because a marker can stand only for a value,
    // never for an identifier. They must stay literals of this code; the codes from the grid
    // travel as bound values.
    const QString t = QString::fromLatin1(tabela);
    // The order of this list matters: the lookup below takes the first two entries, which are the
    // key, while the update and the insert need all three. A new entry belongs after PARA.
    const Valores chave{{QStringLiteral("CATEGORIA"), categoria}, {QStringLiteral("DE"), Variant(de)}, {QStringLiteral("PARA"), Variant(para)}};
    auto q = nd::abre({QStringLiteral("SELECT COUNT(*) FROM ") + t + QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND ")
                           + QString::fromLatin1(colunaDe) + QStringLiteral(" = :DE")},
                      {chave[0], chave[1]});
    // A pair already known for this category is overwritten, so the last confirmed choice wins. If
    // category 7 held 5102 to 1102 and the clerk now confirms 5102 to 1556, the row keeps its key
    // and its target becomes 1556.
    if (q->Fields(0)->AsInteger() > 0) {
        executa({QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + QString::fromLatin1(colunaPara) + QStringLiteral(" = :PARA"),
                 QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND ") + QString::fromLatin1(colunaDe) + QStringLiteral(" = :DE")},
                chave);
        return;
    }
    // The identifier joins a copy of the list only here, so a sequence number is drawn for new
    // rows and not for updates.
    Valores novo = chave;
    novo.emplace_back(QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QString::fromLatin1(sequencia))));
    executa({QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + QString::fromLatin1(colunaId) + QStringLiteral(", SEQUENCIAL_CATEGORIA_ENTRADA, ")
                 + QString::fromLatin1(colunaDe) + QStringLiteral(", ") + QString::fromLatin1(colunaPara) + QStringLiteral(")"),
             QStringLiteral("VALUES (:ID, :CATEGORIA, :DE, :PARA)")},
            novo);
}

} // namespace


// --- checks the items call --------------------------------------------------------------------------

bool TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::verificaAlmoxarifadoMaterial(double material, double almoxarifado)
{
    // A stock row for the pair is what makes a warehouse permitted for a material; its quantity is
    // not looked at, so a row with zero stock still passes.
    auto q = nd::abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :A AND CODIGO_MATERIAL = :M")},
                      {{QStringLiteral("A"), Variant(almoxarifado)}, {QStringLiteral("M"), Variant(material)}});
    // The result is only a yes or no plus a message. The caller has to stop the save on false, as
    // gravaItens does with Abort.
    if (!q->IsEmpty())
        return true;
    // The workstation's number format, as a plain number shows without thousands grouping.
    QLocale numeros;
    numeros.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits keep a long code whole. With the usual six, a material such as
    // 1234567 would be shown rounded and in exponent form. The text is also kept in ultimaRecusa_
    // besides being shown.
    ultimaRecusa_ = QStringLiteral("ATENÇÃO: O almoxarifado ") + numeros.toString(almoxarifado, 'g', 15)
                    + QStringLiteral(" não está permitido para o material/produto ") + numeros.toString(material, 'g', 15)
                    + QStringLiteral("!\r\nVerifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
    MessageDlg(ultimaRecusa_, mtInformation, {mbOK});
    return false;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::validaUnidadeMedida(const QString& unidade)
{
    // The unit is compared exactly as given, with no trimming or change of case, so it must
    // already be in the form the unit table holds.
    auto q = nd::abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :U")}, {{QStringLiteral("U"), Variant(unidade)}});
    if (!q->IsEmpty())
        return;
    recusa(prefixoMensagem() + QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!"), QStringLiteral("Nota Entrada"));
}

double TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::retornaQtd(const QString& unidade, double material, double quantidade, double quantidadeConvertida)
{
    // Two sources for the quantity in stock units. With calcula_qtd other than zero the converted
    // quantity from the grid is taken as it is and the database is not asked.
    if (calcula_qtd != 0)
        return quantidadeConvertida;
    // Otherwise the factor comes from the database function for this material and unit, and
    // multiplies the quantity of the document: with a factor of 12, a quantity of 5 gives 60.
    auto q = nd::abre({QStringLiteral("SELECT KORVEL_MAT.f_fator_conversao_compra(:M, :U) FATOR_CONVERSAO FROM DUAL")},
                      {{QStringLiteral("M"), Variant(material)}, {QStringLiteral("U"), Variant(unidade)}});
    return q->Fields(0)->AsFloat() * quantidade;
}

// Runs the numbered steps in a fixed order. Grouping comes before the conversions and code
// mappings, so its refusals over missing quantities or fully marked materials are met before step
// 15 starts, and gravaItens needs the list it returns. Steps 13, 15 and 16 go back to the grid
// rows because they learn from each row, not from the folded items. Grouping also leaves
// UltimoAlmoxarifado set, which gravaDistribuicaoCusto relies on later.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaItensDoDocumento()
{
    // 13.
    aprendeMateriaisFornecedor();
    // 14.
    std::vector<ItemAgrupado> itens = agrupaItens();
    // 15, 16.
    aprendeConversoesEDePara();
    // 17.
    gravaItens(itens);
}

// --- 13: supplier codes ---------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aprendeMateriaisFornecedor()
{
    // A return's partner is a customer, and an issuer with no supplier code has none to learn
    // under: a code row of supplier 0 or of a customer's number would name someone else.
    const bool devolucao = !q_CategoriaEntrada->IsEmpty() && nd::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("DEVOLUCAO"))) == 1;
    // An empty category query counts as not being a return, so the supplier code alone then
    // decides whether anything is learnt.
    if (devolucao || codFornec == 0)
        return;
    TRxMemoryData* t = RxMemoryData;
    for (t->First(); !t->Eof(); t->Next()) {
        // Stored as the matching looks it up (trimmed, upper case), so the next document finds it.
        const QString codigo = CodigoProdutoFornecedor(texto(t, "ProdutoDe"));
        // A row without a supplier code, or whose material reads as zero, has no pair to learn and
        // is passed over without a message.
        const qint64 material = comum::inteiroDistribuicao(texto(t, "ProdutoPara"));
        if (codigo.isEmpty() || material == 0)
            continue;
        const Valores chave{{QStringLiteral("FORNECEDOR"), Variant(codFornec)},
                            {QStringLiteral("MATERIAL"), Variant(double(material))},
                            {QStringLiteral("CODIGO"), Variant(codigo)}};
        // The lookup goes by supplier and material, not by supplier code, because the code is the
        // part that may have changed. If several rows exist, the one with the lowest sequence
        // number is read and is the only one touched. When two grid rows tie different supplier
        // codes to one material, the second finds the row of the first and replaces its code.
        auto existente = nd::abre({QStringLiteral("SELECT MF.CODIGO_MATERIAL_FORNECEDOR, MF.SEQUENCIAL_MATERIAL_FORNECEDOR"),
                                   QStringLiteral("  FROM KORVEL_MAT.MATERIAL_FORNECEDOR MF, KORVEL_MAT.MATERIAL M"),
                                   QStringLiteral(" WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL AND MF.CODIGO_MATERIAL = :MATERIAL"),
                                   QStringLiteral("   AND MF.CODIGO_FORNECEDOR = :FORNECEDOR ORDER BY MF.SEQUENCIAL_MATERIAL_FORNECEDOR")},
                                  {chave[0], chave[1]});
        // The update is addressed by the sequence number just read, so other rows of the same
        // supplier and material keep their codes. An equal code causes no write.
        if (!existente->IsEmpty()) {
            if (existente->Fields(0)->AsString() != codigo)
                executa({QStringLiteral("UPDATE KORVEL_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :CODIGO"),
                         QStringLiteral(" WHERE SEQUENCIAL_MATERIAL_FORNECEDOR = :SEQUENCIAL")},
                        {chave[2], {QStringLiteral("SEQUENCIAL"), existente->Fields(1)->Value()}});
            continue;
        }
        // Selecting from the material table supplies the unit of measure from the material's own
        // record. It also means that a material missing from that table inserts nothing, rather
        // than leaving a supplier row that points nowhere.
        executa({QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR, CODIGO_MATERIAL,"),
                 QStringLiteral("  DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)"),
                 QStringLiteral("SELECT :SEQUENCIAL, :FORNECEDOR, M.CODIGO_MATERIAL, :DESCRICAO, M.CODIGO_UNIDADE_MEDIDA, :CODIGO"),
                 QStringLiteral("  FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :MATERIAL")},
                {{QStringLiteral("SEQUENCIAL"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_MATERIAL_FORNECEDOR")))},
                 chave[0], chave[1], chave[2],
                 {QStringLiteral("DESCRICAO"), Variant(texto(t, "DescricaoProdutoPara"))}});
    }
}

// --- 14: grouping ------------------------------------------------------------------------------------

std::vector<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ItemAgrupado> TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::agrupaItens()
{
    TRxMemoryData* t = RxMemoryData;
    // The inner loop below ends a group when the material changes, so rows of one material must
    // stand next to each other; without this order one material would yield several items. The
    // second key settles the order inside the group, which affects the quantity: an unmarked 10
    // followed by a marked 4 leaves 4, while the reverse order would leave 14.
    t->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    RxMemoryDataAux->EmptyTable();
    const bool cte = vEspecieXML == QLatin1String("CTe");
    const bool complemento = !q_CategoriaEntrada->IsEmpty() && nd::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("NOTA_COMPLEMENTO"))) == 1;
    btnVisualizaRegrasImpostos->SetVisible(vImpostoEntradaAutomatico);
    std::vector<ItemAgrupado> itens;
    // Each pass of the outer loop opens one item, and the inner loop moves the cursor. The outer
    // loop therefore has no Next of its own; adding one would skip the first row of the following
    // material.
    t->First();
    while (!t->Eof()) {
        const qint64 material = comum::inteiroDistribuicao(texto(t, "ProdutoPara"));
        // Tested on the row that opens the group. A complementary note may bring value without
        // quantity, and a marked row may also have none, so both are let through.
        if (!complemento && valor(t, "QuantidadeConvertida").Zero() && !marcado(t))
            recusa(prefixoMensagem() + QStringLiteral("Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a quantidade "
                                        "esteja preenchida! Por Favor Verifique os itens!"));
        // These fields are taken once, from the opening row, and are not revisited for the other
        // rows of the material. The order of the index therefore decides which row supplies the
        // item id, the description and the conversion factor.
        ItemAgrupado g;
        g.idItem = campo(t, "id_item")->Value();
        g.material = texto(t, "ProdutoPara");
        g.descricao = texto(t, "DescricaoProdutoPara");
        g.fator = campo(t, "FatorConversao")->Value();
        g.quantidadeCompra = campo(t, "QuantidadeCompra")->Value();
        g.aplicacaoDireta = int(campo(t, "AplicacaoDireta")->AsInteger());
        // Rule ids are read only when the entry taxes are worked out automatically. Otherwise they
        // stay unset, and gravaItens writes nulls in their columns.
        if (vImpostoEntradaAutomatico) {
            g.regraIcms = campo(t, "id_parametro_imp_ent_ICMS")->Value();
            g.regraIpi = campo(t, "id_parametro_imp_ent_IPI")->Value();
            g.regraPisCofins = campo(t, "id_parametro_imp_ent_PISCOFINS")->Value();
        }
        // On a CT-e the rates of the opening row hold for the whole item. For other documents they
        // are read again on every row below, so there the last row of the group decides.
        if (cte)
            leAliquotas(g, t);
        bool algumNaoMarcado = false;
        while (!t->Eof() && comum::inteiroDistribuicao(texto(t, "ProdutoPara")) == material) {
            // Value and description are gathered from marked and unmarked rows alike; the mark
            // changes only how quantities, warehouse, units and codes are treated.
            g.valor += valor(t, "ProdutoValor");
            g.descricoesDocumento << texto(t, "ProdutoDescricao");
            if (marcado(t)) {
                // A marked row states the quantity of the whole group, so it replaces what was
                // summed instead of adding to it. Its warehouse and units replace the earlier ones
                // only when filled in, so a marked row with blanks leaves those of the unmarked
                // row in place.
                g.quantidade = valor(t, "ProdutoQtde");
                g.convertida = valor(t, "QuantidadeConvertida");
                if (campo(t, "CodigoAlmoxarifado")->AsFloat() > 0)
                    g.almoxarifado = campo(t, "CodigoAlmoxarifado")->AsFloat();
                for (auto [nome, destino] : {std::pair{"UnidadeMedida", &g.unidadeMedida}, std::pair{"UnidadeMaterial", &g.unidadeMaterial},
                                             std::pair{"UnidadeEstoque", &g.unidadeEstoque}})
                    if (!texto(t, nome).isEmpty())
                        *destino = texto(t, nome);
            } else {
                // Unmarked rows add up: 3 and 5 give a quantity of 8. Codes, units and warehouse
                // cannot be added, so the last unmarked row sets them.
                algumNaoMarcado = true;
                g.quantidade += valor(t, "ProdutoQtde");
                g.convertida += valor(t, "QuantidadeConvertida");
                g.almoxarifado = campo(t, "CodigoAlmoxarifado")->AsFloat();
                leCodigosEUnidades(g, t);
                g.unidadeEstoque = texto(t, "UnidadeEstoque");
                g.frete = valor(t, "ValorFrete");
            }
            if (!cte)
                leAliquotas(g, t);
            // Taxes are summed for marked rows too, since a mark says nothing about the amounts
            // charged on the row.
            somaTributos(g, t);
            t->Next();
        }
        // Marked rows only: the item would carry no CFOP and no tax code.
        if (!algumNaoMarcado)
            recusa(prefixoMensagem() + QStringLiteral("O material ") + (g.material.isEmpty() ? QStringLiteral("(não informado)") : g.material)
                   + QStringLiteral(" só tem itens marcados em \"Agrupar Qtde\": ao menos um item do material deve ficar sem a marca, "
                                    "com o seu CFOP e os códigos de ICMS, IPI e PIS/COFINS."));
        // Ends up holding the warehouse of the last group, which gravaDistribuicaoCusto uses for
        // cost rows that name none. It has to be read before the next line, which moves the item
        // away.
        UltimoAlmoxarifado = g.almoxarifado;
        itens.push_back(std::move(g));
    }
    return itens;
}

// --- 15, 16: unit conversions and code mappings --------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aprendeConversoesEDePara()
{
    TRxMemoryData* t = RxMemoryData;
    t->SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    // Text that is not a number becomes category 0 here without an error, so the category must
    // have been checked before this step.
    const Variant categoria(qint64(edt_CategoriaEntrada->Text().trimmed().toLongLong()));
    for (t->First(); !t->Eof(); t->Next()) {
        const QString material = texto(t, "ProdutoPara").trimmed();
        const QString unidade = texto(t, "UnidadeMedida");
        // Conversions are learnt from marked rows as well, since they too can carry a unit and a
        // factor. A row lacking either the unit or the material has no key and is skipped.
        if (!unidade.isEmpty() && !material.isEmpty()) {
            const Valores chave{{QStringLiteral("MATERIAL"), Variant(material)},
                                {QStringLiteral("UNIDADE"), Variant(unidade)},
                                {QStringLiteral("FATOR"), campo(t, "FatorConversao")->Value()}};
            // A query made only of aggregates returns one row even when nothing matches, with a
            // count of 0, so both fields can be read without testing for an empty result.
            auto existe = nd::abre({QStringLiteral("SELECT COUNT(*), MAX(NVL(UNIDADE_DEFAULT, 0)) FROM KORVEL_MAT.CONVERSAO_UNIDADE"),
                                    QStringLiteral(" WHERE CODIGO_MATERIAL = :MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                                   {chave[0], chave[1]});
            // A new unit is stored as not being the default. A known one takes the new factor
            // unless it is the material's default unit, whose factor an import must not change: a
            // stored 10 becomes 12 on an ordinary row and stays 10 on a default one.
            if (existe->Fields(0)->AsInteger() == 0)
                executa({QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,"),
                         QStringLiteral("  UNIDADE_DEFAULT) VALUES (:MATERIAL, :UNIDADE, :FATOR, 0)")},
                        chave);
            else if (existe->Fields(1)->AsInteger() != 1)
                executa({QStringLiteral("UPDATE KORVEL_MAT.CONVERSAO_UNIDADE SET FATOR_CONVERSAO = :FATOR"),
                         QStringLiteral(" WHERE CODIGO_MATERIAL = :MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                        chave);
        }
        // Code mappings come only from unmarked rows, the same ones that give the item its codes
        // in agrupaItens. Learning from a marked row could store codes that no item was saved
        // with.
        if (marcado(t))
            continue;
        aprendeDePara("KORVEL_MAT.DEPARA_NATUREZA_OPERACAO", "ID_DEPARA_NATUREZA_OPERACAO", "KORVEL_MAT.SQ_DEPARA_NATUREZA_OPERACAO",
                      "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA", categoria, texto(t, "CfopDe"), texto(t, "CfopPara"));
        // A row without an ICMS code is learnt under 000, so the choice made for it still has a
        // key that can be found again.
        const QString icms = texto(t, "IcmsDe");
        aprendeDePara("KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA", "ID_DEPARA_ST", "KORVEL_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE",
                      "CODIGO_ST_PARA", categoria, icms.isEmpty() ? QStringLiteral("000") : icms, texto(t, "IcmsPara"));
        // A missing IPI code is learnt under 049. Only the issuer's side goes through tresDigitos;
        // the two sides of this mapping deliberately follow different formats.
        const QString ipi = texto(t, "IpiDe");
        aprendeDePara("KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "ID_DEPARA_ST_IPI", "KORVEL_MAT.SQ_DEPARA_ST_IPI", "CODIGO_SITUACAO_IPI_DE",
                      "CODIGO_SITUACAO_IPI_PARA", categoria, ipi.isEmpty() ? QStringLiteral("049") : tresDigitos(ipi),
                      // The company's code as confirmed, as its IPI table holds it: a padded "003"
                      // would be refused by the next import's check of the code.
                      texto(t, "IpiPara"));
        const QString cofins = texto(t, "CofinsDe");
        if (!cofins.isEmpty())
            aprendeDePara("KORVEL_MAT.DEPARA_ST_PIS_COFINS", "ID_DEPARA_ST_PIS_COFINS", "KORVEL_MAT.SQ_DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS_DE",
                          "CODIGO_ST_PIS_COFINS_PARA", categoria, cofins, texto(t, "CofinsPara"));
    }
}

// --- 17: items ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaItens(std::vector<ItemAgrupado>& itens)
{
    const bool cte = vEspecieXML == QLatin1String("CTe");
    const Valor cem(100);
    // The items are changed in place while their columns are built, so the order of the steps
    // counts. Each column keeps the figure held at the moment it is added: correcting an amount
    // afterwards does not alter a column already in the list.
    for (ItemAgrupado& g : itens) {
        const double material = double(comum::inteiroDistribuicao(g.material));
        // The number is drawn before the checks, so a refused item leaves a gap in the sequence.
        const Variant sequencial(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_ITEM_ENTRADA")));
        // The check has already told the clerk why, so the save is stopped here without a second
        // message.
        if (!verificaAlmoxarifadoMaterial(material, g.almoxarifado))
            Abort();
        validaUnidadeMedida(g.unidadeMaterial);
        // The item's own sum: a CT-e's bases are each item's, not the whole document's.
        const Valor soma = g.valor.ArredondaPar(2) - g.desconto.ArredondaPar(2) + g.despesas.ArredondaPar(2) + g.frete.ArredondaPar(2);
        // Gathers column names and values for the insert. Each name becomes both a column and a
        // marker, so it must exist in the item table and be added only once. As an example of the
        // sum above, a value of 200.00 with discount 10.00, expenses 5.00 and freight 8.00 gives
        // 203.00, the base used wherever the document brings none.
        ValoresItem v;
        auto poe = [&v](const char* nome, const Variant& valor) { v.emplace_back(QString::fromLatin1(nome), valor); };
        // This form enters the item in the stock unit, its quantity converted by the material's factor.
        colunasIniciaisItem(v, g, sequencial, material, g.unidadeEstoque,
                            Variant(retornaQtd(g.unidadeMaterial, material, g.quantidade.AsFloat(), g.convertida.AsFloat())));

        // IPI. Unlike the oldest form's, a credited item's base is its own sum on a CT-e and its
        // IPI the base at the rate.
        Valor aliquotaIpiNfe, baseIpi;
        // Without a credit, the credited rate and the base stay at zero in their columns, while
        // the rate and amount from the document are still recorded in IPI and VALOR_IPI.
        if (!situacoes::ipiCreditado(g.ipi)) {
            poe("CREDITA_IPI", Variant(0));
        } else {
            poe("CREDITA_IPI", Variant(1));
            aliquotaIpiNfe = g.aliquotaIpi;
            // The summed base of the rows is kept when there is one, except on a CT-e, where the
            // item's own sum always replaces it.
            if (g.baseIpi.Zero() || cte)
                g.baseIpi = soma;
            baseIpi = g.baseIpi;
            // Raised by any credited tax of any item and never lowered here, so one credited item
            // is enough for the whole invoice.
            geraCustoMedio = true;
        }
        // Must precede the recalculation below: this column keeps the amount stated in the
        // document, while VALOR_IPI_NFE receives the calculated one.
        poe("VALOR_IPI", g.valorIpi.AsVariant());
        poe("ALIQUOTA_IPI_NFE", aliquotaIpiNfe.AsVariant());
        poe("BASE_CALCULO_IPI", baseIpi.AsVariant());
        poe("IPI", g.aliquotaIpi.AsVariant());
        // With a base of 203.00 and a rate of 10 the amount becomes 20.30. If there is no credit
        // or the rate is zero, the amount summed from the rows stands.
        if (aliquotaIpiNfe > Valor())
            g.valorIpi = baseIpi * aliquotaIpiNfe / cem;
        poe("VALOR_IPI_NFE", g.valorIpi.AsVariant());

        // ICMS. Every row of a CT-e carries the whole document's ICMS: an item's own is its own base's.
        const situacoes::Icms icms = situacoes::icms(g.icms);
        // If a freight document charges 120.00 on 1000.00 at 12 and has items of 600.00 and
        // 400.00, each row carries 120.00, but the items get 72.00 and 48.00. This has to be
        // settled before colunasIcms, which copies the amount into its column.
        if (icms.creditado && cte)
            g.valorIcms = (soma * g.aliquotaIcms / cem).ArredondaPar(2);
        colunasIcms(v, g, icms.creditado, icms.substituicao);
        // The base is filled in whether or not the tax is credited, so an item without credit
        // still records the sum it was based on.
        if (g.baseIcms.Zero() || cte)
            g.baseIcms = soma;
        poe("BASE_CALCULO_ICMS", g.baseIcms.AsVariant());
        // ICMS-ST and codes; the ST base as the document gives it.
        colunasIcmsSTECodigos(v, g, g.baseIcmsST.AsVariant());

        // PIS/COFINS.
        const bool credita = situacoes::pisCofinsCreditado(g.cofins);
        Valor aliquotaPis, aliquotaCofins;
        // Both taxes follow the single COFINS code, so they are credited together or not at all.
        // Without a credit the rates stay at zero and the summed amounts are cleared, which also
        // keeps the calculations below from running.
        if (credita) {
            aliquotaPis = g.aliquotaPis;
            aliquotaCofins = g.aliquotaCofins;
            geraCustoMedio = true;
        } else {
            g.valorPis = Valor();
            g.valorCofins = Valor();
        }
        poe("ALIQUOTA_PIS", aliquotaPis.AsVariant());
        poe("ALIQUOTA_PERCENTUAL_PIS", aliquotaPis.AsVariant());
        poe("ALIQUOTA_COFINS", aliquotaCofins.AsVariant());
        poe("ALIQUOTA_PERCENTUAL_COFINS", aliquotaCofins.AsVariant());
        poe("CREDITA_PIS", Variant(credita ? 1 : 0));
        poe("CREDITA_COFINS", Variant(credita ? 1 : 0));
        // On a CT-e the bases stay as summed from the rows, even if zero; for other documents a
        // missing base is replaced by the item's own sum.
        if (!cte) {
            if (g.basePis.Zero())
                g.basePis = soma;
            if (g.baseCofins.Zero())
                g.baseCofins = soma;
        }
        poe("BASE_CALCULO_PIS", g.basePis.AsVariant());
        poe("BASE_CALCULO_COFINS", g.baseCofins.AsVariant());
        // A credited item is recalculated from its base: 1000.00 at 1.65 gives 16.50. If it is
        // credited but has no rate, the amount summed from the document is kept.
        if (aliquotaPis > Valor())
            g.valorPis = g.basePis * aliquotaPis / cem;
        if (aliquotaCofins > Valor())
            g.valorCofins = g.baseCofins * aliquotaCofins / cem;
        poe("VALOR_PIS_NFE", (credita ? g.valorPis : Valor()).AsVariant());
        poe("VALOR_COFINS_NFE", (credita ? g.valorCofins : Valor()).AsVariant());

        poe("DESCONTO_NOTA", Variant(0));
        poe("VALOR_DESCONTO_ITEM", g.desconto.AsVariant());
        poe("ALIQUOTA_REDUCAO_ICMS_ST", g.reducaoIcms.AsVariant());
        poe("DESPESAS_ACESSORIAS", g.despesas.AsVariant());
        poe("VALOR_FRETE", g.frete.AsVariant());
        // The value runs opposite to its name: it is 0 when the taxes are worked out automatically
        // and 1 when they are not. It feeds the five LIBERADO columns of the insert.
        const int automatico = vImpostoEntradaAutomatico ? 0 : 1;
        poe("ID_PARAMETRO_IMP_ENT_ICMS", vImpostoEntradaAutomatico ? g.regraIcms : Variant());
        poe("ID_PARAMETRO_IMP_ENT_IPI", vImpostoEntradaAutomatico ? g.regraIpi : Variant());
        poe("ID_PARAMETRO_IMP_ENT_PISCOFINS", vImpostoEntradaAutomatico ? g.regraPisCofins : Variant());

        insereItemEntrada(v, automatico);
        // Done once for each row folded into the item, marked ones included, because each row may
        // have had a different description in the document.
        if (cte)
            for (const QString& descricao : g.descricoesDocumento)
                gravaParametrosCte(descricao, v);
    }
}

// Called for every row of a group, so each figure is a total over the material. On a CT-e the ICMS
// is repeated in full on every row and this total exceeds the real one, which is why gravaItens
// works it out again from the item's own sum.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::somaTributos(ItemAgrupado& g, TDataSet* t)
{
    g.reducaoIcms += valor(t, "ReducaoIcms");
    g.baseIcmsST += valor(t, "BaseCalculoIcmsST");
    g.valorIcmsST += valor(t, "ValorIcmsST");
    g.baseIpi += valor(t, "BaseCalculoIPI");
    g.valorIpi += valor(t, "ValorIPI");
    g.basePis += valor(t, "BaseCalculoPIS");
    g.baseCofins += valor(t, "BaseCalculoCofins");
    g.valorPis += valor(t, "ValorPIS");
    g.valorCofins += valor(t, "ValorCofins");
    g.baseIcms += valor(t, "BaseCalculoIcms");
    g.valorIcms += valor(t, "ValorIcms");
    g.desconto += valor(t, "DescontoItem");
    g.despesas += valor(t, "DespesasAcessorias");
}

// Assigns instead of adding, so the last unmarked row read decides. A marked row that follows may
// still replace the units, but never the CFOP or the tax codes.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leCodigosEUnidades(ItemAgrupado& g, TDataSet* t)
{
    g.cfop = texto(t, "CfopPara");
    g.icms = texto(t, "IcmsPara");
    g.cofins = texto(t, "CofinsPara");
    g.ipi = texto(t, "IpiPara");
    g.unidadeMedida = texto(t, "UnidadeMedida");
    g.unidadeMaterial = texto(t, "UnidadeMaterial");
}

// Rates are replaced, never summed: two rows at 12 must leave 12, not 24. When it is called is up
// to agrupaItens, which does so once per group on a CT-e and on each row otherwise.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leAliquotas(ItemAgrupado& g, TDataSet* t)
{
    g.aliquotaIpi = valor(t, "AliquotaIPI");
    g.aliquotaPis = valor(t, "AliquotaPis");
    g.aliquotaCofins = valor(t, "AliquotaCofins");
    g.aliquotaIcms = valor(t, "AliquotaIcms");
    g.aliquotaIcmsST = valor(t, "AliquotaIcmsST");
}

// Adds the columns that do not depend on the tax rules. Entry unit and unit quantity come in as
// arguments because the forms may differ in how they enter an item; the rest is read from the
// item. It must run after the item is grouped, and it changes neither the item nor the form.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::colunasIniciaisItem(ValoresItem& v, const ItemAgrupado& g, const Variant& sequencial,
                                                                   double material, const QString& unidadeEntrada,
                                                                   const Variant& quantidadeUnidade) const
{
    auto poe = [&v](const char* nome, const Variant& x) { v.emplace_back(QString::fromLatin1(nome), x); };
    poe("SEQUENCIAL_ITEM_ENTRADA", sequencial);
    poe("CODIGO_MATERIAL", Variant(material));
    poe("CODIGO_ALMOXARIFADO", Variant(g.almoxarifado));
    poe("APLICACAO_DIRETA", Variant(g.aplicacaoDireta));
    poe("CODIGO_UNIDADE_MEDIDA", Variant(g.unidadeMaterial));
    poe("SEQUENCIAL_NOTA_ENTRADA", Variant(SequencialNotaImportada));
    // The two quantities are easily swapped: QUANTIDADE holds the converted one, in the material's
    // terms, and QUANTIDADE_CONVERSAO the one stated in the document.
    poe("QUANTIDADE", g.convertida.AsVariant());
    poe("QUANTIDADE_CONVERSAO", g.quantidade.AsVariant());
    poe("UNIDADE_ENTRADA", Variant(unidadeEntrada));
    poe("QUANTIDADE_UND", quantidadeUnidade);
    poe("VALOR_MERCADORIA", (g.valor - g.desconto).AsVariant());
    poe("VALOR_TOTAL", (g.valor - g.desconto).AsVariant());
    // The unit price is taken before the discount, unlike the totals above. A value of 120.00 over
    // 12 converted units gives 10.00; with no quantity, as on a complementary note, the full value
    // is used, which avoids a division by zero.
    poe("VALOR_UNITARIO", (g.convertida > Valor() ? g.valor / g.convertida : g.valor).AsVariant());
    poe("VALOR_UNITARIO_ITEM", g.unitario().AsVariant());
}

// Not const, unlike the other column builders called for an item's opening fields, because a
// credit also raises geraCustoMedio. The item's ICMS amount must be final before the call.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::colunasIcms(ValoresItem& v, const ItemAgrupado& g, bool creditado, bool substituicao)
{
    auto poe = [&v](const char* nome, const Variant& x) { v.emplace_back(QString::fromLatin1(nome), x); };
    // Writes the same four columns in both cases, so the insert has the same shape whether or not
    // the tax is credited. The amounts of the document are not recorded when there is no credit.
    if (!creditado) {
        for (const char* c : {"ICMS", "ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE", "CREDITA_ICMS"})
            poe(c, Variant(0));
    } else {
        poe("ICMS", g.aliquotaIcms.AsVariant());
        poe("ALIQUOTA_ICMS_NFE", g.aliquotaIcms.AsVariant());
        poe("VALOR_ICMS_NFE", g.valorIcms.AsVariant());
        poe("CREDITA_ICMS", Variant(1));
        geraCustoMedio = true;
    }
    // The credit of the substitution tax is decided apart from that of the ordinary ICMS, so an
    // item may have either, both or neither.
    poe("CREDITA_ICMS_ST", Variant(substituicao ? 1 : 0));
    if (substituicao)
        geraCustoMedio = true;
    poe("REDUCAO_ICMS", g.reducaoIcms.AsVariant());
    poe("CODIGO_NATUREZA_OPERACAO", Variant(g.cfop));
    poe("CODIGO_SITUACAO_TRIBUTARIA", Variant(g.icms));
    poe("SITUACAO_TRIBUTARIA_ICMS", Variant(g.icms));
}

// The base is an argument rather than being read from the item, so the caller decides which base
// is written. The one COFINS code fills both the PIS and the COFINS columns.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::colunasIcmsSTECodigos(ValoresItem& v, const ItemAgrupado& g, const Variant& baseIcmsST)
{
    auto poe = [&v](const char* nome, const Variant& x) { v.emplace_back(QString::fromLatin1(nome), x); };
    poe("BASE_CALCULO_ICMS_ST", baseIcmsST);
    poe("ALIQUOTA_ICMS_ST", g.aliquotaIcmsST.AsVariant());
    poe("VALOR_ICMS_ST", g.valorIcmsST.AsVariant());
    poe("SITUACAO_TRIBUTARIA_IPI", Variant(g.ipi));
    poe("SITUACAO_TRIBUTARIA_PIS", Variant(g.cofins));
    poe("SITUACAO_TRIBUTARIA_COFINS", Variant(g.cofins));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::insereItemEntrada(const ValoresItem& v, int liberado)
{
    // The names give both lists in one pass, so column and marker always stay in the same
    // position.
    QStringList colunas, marcadores;
    for (const auto& [nome, valor] : v) {
        colunas << nome;
        marcadores << QLatin1Char(':') + nome;
    }
    // The flag goes into a copy under a name that is not a column, so it cannot join the column
    // list built above.
    Valores todos = v;
    todos.emplace_back(QStringLiteral("AUTOMATICO"), Variant(liberado));
    // The fixed columns after the listed ones are matched by position: six zeros, two subqueries,
    // twelve zeros, then the flag five times. Adding a column means adding its value in the same
    // place. MIN keeps each subquery to one row when a CFOP has several credit types or bases, and
    // gives null when it has none. The subqueries reuse the CFOP marker, so colunasIcms must have
    // added that column.
    executa({QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (") + colunas.join(QStringLiteral(", ")),
             QStringLiteral("  , PERCENTUAL_DESCONTO, PERCENTUAL_ACRESCIMO, VALOR_DESCONTO, VALOR_ACRESCIMO, PERCENTUAL_DESCONTO_ITEM,"),
             QStringLiteral("  ACRESCIMO_NOTA, CODIGO_TIPO_CREDITO, CODIGO_BASE_CREDITO, CREDITO_PRESUMIDO_PIS_COFINS, BASE_CALCULO_ISS,"),
             QStringLiteral("  ALIQUOTA_ISS, VALOR_ISS, TRIBUTACAO_ALTERADA_MANUAL, NUMERO_PARCELA_CIAP_BEM, VALOR_ORIGINAL_CIAP_BEM,"),
             QStringLiteral("  DESTACA_IPI_BASE_CALCULO_ICMS, DESPESAS_ADUANEIRAS, BASE_CALCULO_IMPORTACAO, VALOR_IMPOSTO_IMPORTACAO, IOF,"),
             QStringLiteral("  LIBERADO_VALOR_ICMS_NFE, LIBERADO_VALOR_IPI_NFE, LIBERADO_VALOR_PIS_NFE, LIBERADO_VALOR_COFINS_NFE,"),
             QStringLiteral("  LIBERADO_VALOR_ISS)"),
             QStringLiteral("SELECT ") + marcadores.join(QStringLiteral(", ")) + QStringLiteral(", 0, 0, 0, 0, 0, 0,"),
             QStringLiteral("  (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVEL_FIS.TIPO_CREDITO_CFOP T"),
             QStringLiteral("    WHERE T.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"),
             QStringLiteral("  (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVEL_FIS.BASE_CREDITO_CFOP B"),
             QStringLiteral("    WHERE B.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO),"),
             QStringLiteral("  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :AUTOMATICO, :AUTOMATICO, :AUTOMATICO, :AUTOMATICO, :AUTOMATICO FROM DUAL")},
            todos);
}

// --- 18 to 20: cost rows, delivered orders, titles --------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaDistribuicaoCusto()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    // A filter left on the cost rows would hide some of them from the loop, and they would not be
    // saved.
    d->SetFiltered(false);
    for (d->First(); !d->Eof(); d->Next()) {
        // A cost row without a warehouse takes the one of the last item grouped, so agrupaItens
        // must have run earlier in the same save.
        const double almoxarifado = campo(d, "CodigoAlmoxarifado")->AsFloat();
        // An empty cost object is stored as null and not as 0, which would be read as a code.
        const QString objeto = texto(d, "CodigoObjetoCusto").trimmed();
        executa({QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, CODIGO_MATERIAL,"),
                 QStringLiteral("  CODIGO_ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"),
                 QStringLiteral("VALUES (:ID, :MATERIAL, :ALMOXARIFADO, :NOTA, :OBJETO, :EMPENHO, :VALOR)")},
                {{QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")))},
                 {QStringLiteral("MATERIAL"), Variant(double(comum::inteiroDistribuicao(texto(d, "ProdutoPara"))))},
                 {QStringLiteral("ALMOXARIFADO"), Variant(almoxarifado != 0 ? almoxarifado : UltimoAlmoxarifado)},
                 {QStringLiteral("NOTA"), Variant(SequencialNotaImportada)},
                 {QStringLiteral("OBJETO"), objeto.isEmpty() ? Variant() : Variant(double(comum::inteiroDistribuicao(objeto)))},
                 {QStringLiteral("EMPENHO"), campo(d, "CodigoContaContabil")->Value()},
                 {QStringLiteral("VALOR"), campo(d, "Valor")->Value()}});
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaOrdensCompraEntregues()
{
    if (Memo_OrdemCompra->Text().trimmed().isEmpty())
        return;
    Valores valores;
    // The call fills the values and returns the matching markers for the IN list, so the two must
    // go together into the query. Orders are compared as year, slash and number.
    const QString ordens = comum::ordensVinculadas(Memo_OrdemCompra->Lines(), valores);
    auto q = nd::abre({QStringLiteral("SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA"),
                       QStringLiteral(" WHERE ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")"),
                       QStringLiteral(" ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA")},
                      valores);
    // Only orders found in the table are linked; a typed order that does not exist is passed over
    // silently. For each one, the link is inserted before the package call that updates orders for
    // this invoice. The call is made only if no start date is configured or the entry date falls
    // before it. MAX makes the SELECT INTO return a row, possibly null, even from an empty table.
    // The floor drops the time of day from the entry date.
    for (q->First(); !q->Eof(); q->Next())
        executa({QStringLiteral("DECLARE V_INICIO DATE; BEGIN"),
                 QStringLiteral("  INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"),
                 QStringLiteral("  VALUES (:P_NOTA, :P_ANO, :P_NUMERO);"),
                 QStringLiteral("  SELECT MAX(INICIO_BAIXA_OC_FECHAMENTO) INTO V_INICIO FROM KORVEL.CONFIG_KORVEL;"),
                 QStringLiteral("  IF V_INICIO IS NULL OR :P_DATA_ENTRADA < V_INICIO THEN"),
                 QStringLiteral("    KORVEL_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA(:P_NOTA);"),
                 QStringLiteral("  END IF;"),
                 QStringLiteral("END;")},
                {{QStringLiteral("P_NOTA"), Variant(SequencialNotaImportada)},
                 {QStringLiteral("P_ANO"), q->Fields(0)->Value()},
                 {QStringLiteral("P_NUMERO"), q->Fields(1)->Value()},
                 {QStringLiteral("P_DATA_ENTRADA"), Variant::FromDate(std::floor(edt_Data->Date()))}});
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaTitulosPagar()
{
    if (RxMTitulos->IsEmpty())
        return;
    const double nota = SequencialNotaImportada;
    // Without a collection place of the user, this form takes the finance parameters' company
    // (the current form the invoice's).
    Variant empresaLocal = comum::empresaLocalCobranca(CodigoEmpresa);
    // Three sources in order: the user's collection place, then the company in the finance
    // parameters, and last the invoice's company when the parameters have no row or a null.
    if (empresaLocal.IsNull()) {
        auto p = nd::abre({QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KORVEL_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :E")},
                          {{QStringLiteral("E"), Variant(CodigoEmpresa)}});
        empresaLocal = !p->IsEmpty() && !p->Fields(0)->IsNull() ? p->Fields(0)->Value() : Variant(CodigoEmpresa);
    }
    const Variant especieTitulo = comum::especieTituloPadrao(CodigoEmpresa);

    RxMTitulos->SetIndexFieldNames(QString());
    // The due date order is what gives the titles their numbers, since the position in this walk
    // becomes the suffix: invoice 1500 with three dates yields 1500-1 for the earliest, then
    // 1500-2 and 1500-3.
    RxMTitulos->SetIndexFieldNames(QStringLiteral("DataVencimento"));
    int posicao = 0;
    for (RxMTitulos->First(); !RxMTitulos->Eof(); RxMTitulos->Next()) {
        ++posicao;
        const Variant fornecedor = campo(RxMTitulos, "Fornecedor")->Value();
        // The active flag belongs to the entity behind the supplier, not to the supplier row. A
        // supplier without an entity is asked about as entity 0. The check comes before the number
        // is drawn and the title inserted.
        Variant entidade;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("id_entidade"), QStringLiteral("codigo_fornecedor"),
                                      entidade, fornecedor);
        if (U_Rotinas_BD::EntidadeAtiva(entidade.IsNull() ? 0.0 : entidade.AsFloat()) == 0) {
            recusaDialogo(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "), mtError);
        }
        const Variant titulo(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_TITULO_PAGAR")));
        // Selecting from the invoice copies its index code and requires its row to be there
        // already: without it no title would be inserted. The due date fills both the original and
        // the current date, so they start equal.
        executa({QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,"),
                 QStringLiteral("  DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO,"),
                 QStringLiteral("  ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_EMPRESA,"),
                 QStringLiteral("  CODIGO_INDICE, NUMERO_TITULO_BANCO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA_LOCAL)"),
                 QStringLiteral("SELECT :TITULO, :FORNECEDOR, :EMISSAO, :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, 0, 0, 0, 0, 0, 0, 0, 0, 0,"),
                 QStringLiteral("       :ESPECIE, 'M', :EMPRESA, N.CODIGO_INDICE, '.', N.SEQUENCIAL_NOTA_ENTRADA, :EMPRESA_LOCAL"),
                 QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA")},
                comum::valoresTitulo(titulo, fornecedor, edt_Data->Date(), campo(RxMTitulos, "DataVencimento")->Value(),
                                     campo(RxMTitulos, "Valor")->Value(), NumeroNota + QStringLiteral("-") + QString::number(posicao),
                                     especieTitulo, CodigoEmpresa, empresaLocal, nota));
        // The cost call takes the title's number, so it can run only after the insert above. Both
        // statements of the block share the same two values.
        QStringList bloco = {QStringLiteral("BEGIN"),
                             QStringLiteral("  KORVEL_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_PAGAR);")};
        // Approval is set in the same block as the cost, with the replication mode switched on
        // just before the update and off right after it. The NVL lets a title with no approval
        // status yet pass the comparison, which a plain null would fail.
        if (texto(RxMTitulos, "Aprovado") == QLatin1String("1"))
            bloco << QStringLiteral("  KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE;")
                  << QStringLiteral("  UPDATE KORVEL_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
                                    "   AND NVL(SITUACAO_APROVACAO, ' ') <> 'A';")
                  << QStringLiteral("  KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;");
        bloco << QStringLiteral("END;");
        executa(bloco, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(nota)}, {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), titulo}});
    }
}

} // namespace korvel::xml_import
