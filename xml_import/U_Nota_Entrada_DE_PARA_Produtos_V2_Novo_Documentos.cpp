// What the version-2 save writes for the new invoice besides its own rows: the documents a CT-e
// carries, the freight parameter each CT-e component teaches, and the unit values of the items
// recomputed on the new invoice's header.
#include "xml_import/campos_gravacao.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Custo_Medio_Importacao.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"

namespace korvel::xml_import {

using invoices::detalhe::abre;
using invoices::detalhe::Valores;

namespace {

void executa(const QStringList& linhas, const Valores& valores) { invoices::detalhe::consulta(linhas, valores)->ExecSQL(); }

using campos::texto;

} // namespace

// --- related documents ---------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaDocumentosRelacionados(double nota)
{
    if (q_CategoriaEntrada->IsEmpty() || invoices::detalhe::inteiro(q_CategoriaEntrada->FieldByName(QStringLiteral("RELACIONAR_DOCUMENTOS"))) != 1)
        return;
    TDataSet* d = RxMemoryDocRelacionados;
    for (d->First(); !d->Eof(); d->Next()) {
        // Every row starts empty: nothing of the row before it is carried over.
        Variant tipo, modelo, chaveAcesso, entrada, saida, produtor, serie, numero, emissao;
        const QString chave = texto(d, "chaveacesso").trimmed();
        const QString mod = texto(d, "Mod").trimmed();
        if (!chave.isEmpty()) {
            auto nf = abre({QStringLiteral("SELECT TIPO_DOCUMENTO, SEQUENCIAL_NOTA FROM KORVEL_NFE.NOTA_FISCAL"),
                            QStringLiteral(" WHERE CHAVE_ACESSO_NFE = :chave_acesso AND CODIGO_EMPRESA = :codigo_empresa")},
                           {{QStringLiteral("chave_acesso"), Variant(chave)}, {QStringLiteral("codigo_empresa"), Variant(CodigoEmpresa)}});
            if (nf->IsEmpty()) {
                tipo = Variant(QStringLiteral("I"));
            } else {
                modelo = Variant(QStringLiteral("NFE"));
                chaveAcesso = Variant(chave);
                // Several rows: the last one counts.
                for (nf->First(); !nf->Eof(); nf->Next()) {
                    const bool saidaDoc = invoices::detalhe::inteiro(nf->Fields(0)) == 1;
                    tipo = Variant(saidaDoc ? QStringLiteral("S") : QStringLiteral("E"));
                    (saidaDoc ? saida : entrada) = nf->Fields(1)->Value();
                    (saidaDoc ? entrada : saida) = Variant();
                }
            }
        } else if (mod == QLatin1String("1") || mod == QLatin1String("01") || mod == QLatin1String("4") || mod == QLatin1String("04")) {
            modelo = Variant(mod.endsWith(QLatin1Char('1')) ? QStringLiteral("NF") : QStringLiteral("NFP"));
            emissao = comum::dataDeTexto(texto(d, "DataEmissao").left(10));
            const QString valor = texto(d, "Valor").trimmed();
            Valores filtro{{QStringLiteral("data_emissao"), emissao},
                           {QStringLiteral("especie"), Variant(texto(d, "especie"))},
                           {QStringLiteral("numero_doc"), d->FieldByName(QStringLiteral("Nota"))->Value()},
                           {QStringLiteral("serie"), Variant(texto(d, "serie"))}};
            // Each document is looked up by its own value only.
            QString porValor;
            if (valor != QLatin1String("0") && !valor.isEmpty()) {
                porValor = QStringLiteral(" AND VALOR_TOTAL = :valor");
                filtro.emplace_back(QStringLiteral("valor"), NumeroDocumento(valor));
            }
            auto p = abre({QStringLiteral("SELECT ID_NOTA_FISCAL_PRODUTOR FROM KORVEL_PEC.NOTA_FISCAL_PRODUTOR"),
                           QStringLiteral(" WHERE TRUNC(DATA_EMISSAO) = :data_emissao AND ESPECIE = :especie AND NUMERO_NOTA = :numero_doc"),
                           QStringLiteral("   AND SERIE = :serie AND CHAVE_ACESSO IS NULL") + porValor,
                           QStringLiteral(" ORDER BY ID_NOTA_FISCAL_PRODUTOR")},
                          filtro);
            if (p->IsEmpty()) {
                tipo = Variant(QStringLiteral("I"));
                serie = Variant(texto(d, "serie"));
                numero = Variant(texto(d, "Nota"));
            } else {
                for (p->First(); !p->Eof(); p->Next())
                    produtor = p->Fields(0)->Value();
                tipo = Variant(QStringLiteral("R"));
                emissao = Variant();
            }
        }
        executa({QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"),
                 QStringLiteral("  MODELO, CHAVE_ACESSO, NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, SERIE,"),
                 QStringLiteral("  NUMERO_DOCUMENTO, DATA_EMISSAO)"),
                 QStringLiteral("VALUES (:ID, :NOTA, :TIPO, :MODELO, :CHAVE, :ENTRADA, :SAIDA, :PRODUTOR, :SERIE, :NUMERO, :EMISSAO)")},
                {{QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS")))},
                 {QStringLiteral("NOTA"), Variant(nota)},
                 {QStringLiteral("TIPO"), tipo},
                 {QStringLiteral("MODELO"), modelo},
                 {QStringLiteral("CHAVE"), chaveAcesso},
                 {QStringLiteral("ENTRADA"), entrada},
                 {QStringLiteral("SAIDA"), saida},
                 {QStringLiteral("PRODUTOR"), produtor},
                 {QStringLiteral("SERIE"), serie},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("EMISSAO"), emissao}});
    }
}

// --- freight parameters of a CT-e -----------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaParametrosCte(const QString& descricao, const ValoresItem& item)
{
    // Each component of each CT-e teaches its own parameter, once per category: a description the
    // category already knows is left as it is.
    const Valores chave{{QStringLiteral("CATEGORIA"), SeqCategoriaEntrada()}, {QStringLiteral("DESCRICAO"), Variant(descricao.toUpper())}};
    auto existe = abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE"),
                        QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND UPPER(MATERIAL_DESCRICAO_DE) = :DESCRICAO")},
                       chave);
    if (!existe->IsEmpty())
        return;
    const comum::InsercaoParametroCte insercao = comum::insercaoParametroCte(chave, item);
    executa(insercao.linhas, insercao.valores);
}

// --- unit values after the save --------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::atualizaDadosCustoMedioUnitario(double nota)
{
    if (!geraCustoMedio)
        return;
    // The header of the invoice given, never whatever invoice a list happens to stand on.
    auto cabecalho = abre({QStringLiteral("SELECT N.*, E.UF UF_EMPRESA, :UF UF_CLIENTE_FORNECEDOR, :NATUREZA NATUREZA_ESTABELECIMENTO,"),
                           QStringLiteral("       :ENQUADRAMENTO ENQUADRAMENTO, NVL(C.CONTROLE_PATRIMONIAL, 0) CONTROLE_PATRIMONIAL_CATEGORIA"),
                           QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIS.EMPRESA E, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"),
                           QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND E.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA"),
                           QStringLiteral("   AND C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA")},
                          {{QStringLiteral("NOTA"), Variant(nota)},
                           {QStringLiteral("UF"), Variant(UF)},
                           {QStringLiteral("NATUREZA"), Variant(NaturezaEstabelecimento)},
                           {QStringLiteral("ENQUADRAMENTO"), Variant(EnquadramentoFornecedor)}});
    if (cabecalho->IsEmpty())
        return;
    auto itens = invoices::detalhe::consulta(
        {QStringLiteral("SELECT I.*, N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA,"),
         QStringLiteral("       N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA"),
         QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N"),
         QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND I.SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
         QStringLiteral(" ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")},
        {{QStringLiteral("NOTA"), Variant(nota)}});
    itens->SetCachedUpdates(true);
    itens->Open();
    invoices::custo_importacao::CadeiaPadrao cadeia;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        itens->Edit();
        invoices::custo_importacao::Entrada e;
        e.nota = cabecalho.get();
        e.item = itens.get();
        e.cadeia = cadeia.cadeia();
        e.controlePatrimonial = int(cabecalho->FieldByName(QStringLiteral("CONTROLE_PATRIMONIAL_CATEGORIA"))->AsInteger());
        invoices::custo_importacao::CalculaCustoMedioUnitarioItem(e);
        auto campo = [&itens](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome))->Value(); };
        executa({QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = :VALOR_UNITARIO,"),
                 QStringLiteral("       VALOR_BASE_DEPRECIACAO_BEM = :BASE, FORMA_CALCULO_DIFAL = :FORMA,"),
                 QStringLiteral("       VALOR_DIFERENCIAL_ALIQUOTA = :DIFAL, BASE_DIFERENCIAL_ALIQUOTA = :BASE_DIFAL"),
                 QStringLiteral(" WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM")},
                {{QStringLiteral("VALOR_UNITARIO"), campo("VALOR_UNITARIO")},
                 {QStringLiteral("BASE"), campo("VALOR_BASE_DEPRECIACAO_BEM")},
                 {QStringLiteral("FORMA"), campo("FORMA_CALCULO_DIFAL")},
                 {QStringLiteral("DIFAL"), campo("VALOR_DIFERENCIAL_ALIQUOTA")},
                 {QStringLiteral("BASE_DIFAL"), campo("BASE_DIFERENCIAL_ALIQUOTA")},
                 {QStringLiteral("ITEM"), campo("SEQUENCIAL_ITEM_ENTRADA")}});
        itens->Cancel();
    }
}

} // namespace korvel::xml_import
