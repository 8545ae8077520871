// What the save learns from the mappings the clerk confirmed, inside its transaction: the
// supplier's product codes, the conversion factors of the document's units, the four CFOP and
// tax-code tables of the category and a CT-e's freight parameters. Each mapping is kept once
// under its key: written over when it exists, inserted when it does not.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

#include <QHash>

namespace korvel::xml_import {

using invoices::detalhe::Valores;

namespace {

QString textoAprendido(TDataSet* t, const char* nome) { return t->FieldByName(QString::fromLatin1(nome))->AsString(); }

bool agrupadoAprendido(TDataSet* t)
{
    const QString m = textoAprendido(t, "AgruparMaterial").trimmed();
    return !m.isEmpty() && m != QLatin1String("0") && m.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

QString ipiTresDigitos(const QString& codigo) { return codigo.size() >= 3 ? codigo : codigo.rightJustified(3, QLatin1Char('0')); }

// One mapping of the category: the value written over the row of its key, or a new row with the
// next key of its sequence.
void aprendeDePara(ConsultasGravacao& consultas, QHash<QString, QString>& aprendidos, const char* tabela, const char* colunaId, const char* sequencia,
                   const char* colunaDe, const char* colunaPara, const Variant& categoria, const QString& de, const QString& para)
{
    const QString t = QString::fromLatin1(tabela);
    // Items of the same codes teach the mapping once: a code is written again only when an item
    // maps it otherwise than the last one did.
    const QString visto = t + QLatin1Char('|') + de;
    const auto ultimo = aprendidos.constFind(visto);
    if (ultimo != aprendidos.constEnd() && *ultimo == para)
        return;
    aprendidos.insert(visto, para);
    const Valores chave{{QStringLiteral("CATEGORIA"), categoria}, {QStringLiteral("DE"), Variant(de)}, {QStringLiteral("PARA"), Variant(para)}};
    const int alteradas = consultas.executa({QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + QString::fromLatin1(colunaPara)
                                                  + QStringLiteral(" = :PARA"),
                                              QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND ") + QString::fromLatin1(colunaDe)
                                                  + QStringLiteral(" = :DE")},
                                             chave);
    if (alteradas > 0)
        return;
    Valores novo = chave;
    novo.push_back({QStringLiteral("ID"), Variant(U_Rotinas_BD::ProximoValorSequencia(QString::fromLatin1(sequencia)))});
    consultas.executa({QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + QString::fromLatin1(colunaId)
                            + QStringLiteral(", SEQUENCIAL_CATEGORIA_ENTRADA, ") + QString::fromLatin1(colunaDe) + QStringLiteral(", ")
                            + QString::fromLatin1(colunaPara) + QStringLiteral(")"),
                        QStringLiteral("VALUES (:ID, :CATEGORIA, :DE, :PARA)")},
                       novo);
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aprendeMateriaisFornecedor()
{
    TRxMemoryData* t = RxMemoryData;
    for (t->First(); !t->Eof(); t->Next()) {
        const QString codigo = textoAprendido(t, "ProdutoDe");
        const QString codigoFornecedor = CodigoProdutoFornecedor(codigo);
        const QString material = textoAprendido(t, "ProdutoPara").trimmed();
        if (codigoFornecedor.isEmpty() || material.isEmpty())
            continue;
        // The material's code is kept as its digits, worked out here so that its key is looked up
        // by its index.
        const QString codigoMaterial = U_Utilitarios_Texto::SoNumeros(material);
        if (codigoMaterial.isEmpty())
            continue;
        const Variant materialChave(qint64(codigoMaterial.toLongLong()));
        const Valores chave{{QStringLiteral("FORNECEDOR"), Variant(codFornec)},
                            {QStringLiteral("MATERIAL"), materialChave},
                            {QStringLiteral("CODIGO"), Variant(codigoFornecedor)}};
        // One row per supplier and material: its code is written over, never a second row.
        TQuery* existente = consultasGravacao_.abre(
            {QStringLiteral("SELECT MF.CODIGO_MATERIAL_FORNECEDOR FROM KORVEL_MAT.MATERIAL_FORNECEDOR MF, KORVEL_MAT.MATERIAL M"),
             QStringLiteral(" WHERE M.CODIGO_MATERIAL = MF.CODIGO_MATERIAL AND MF.CODIGO_MATERIAL = :MATERIAL"),
             QStringLiteral("   AND MF.CODIGO_FORNECEDOR = :FORNECEDOR")},
            {chave[0], chave[1]});
        if (!existente->IsEmpty()) {
            if (CodigoProdutoFornecedor(existente->Fields(0)->AsString()) != codigoFornecedor)
                consultasGravacao_.executa({QStringLiteral("UPDATE KORVEL_MAT.MATERIAL_FORNECEDOR SET CODIGO_MATERIAL_FORNECEDOR = :CODIGO"),
                                            QStringLiteral(" WHERE CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_MATERIAL = :MATERIAL")},
                                           chave);
            continue;
        }
        consultasGravacao_.executa({QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_FORNECEDOR,"),
                                    QStringLiteral("  CODIGO_MATERIAL, DESCRICAO, CODIGO_UNIDADE_MEDIDA, CODIGO_MATERIAL_FORNECEDOR)"),
                                    QStringLiteral("SELECT :SEQUENCIAL, :FORNECEDOR, M.CODIGO_MATERIAL, :DESCRICAO, M.CODIGO_UNIDADE_MEDIDA, :CODIGO"),
                                    QStringLiteral("  FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :MATERIAL")},
                                   {{QStringLiteral("SEQUENCIAL"),
                                     Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_MATERIAL_FORNECEDOR")))},
                                    {QStringLiteral("FORNECEDOR"), Variant(codFornec)},
                                    {QStringLiteral("MATERIAL"), materialChave},
                                    {QStringLiteral("DESCRICAO"), Variant(textoAprendido(t, "DescricaoProdutoPara"))},
                                    {QStringLiteral("CODIGO"), Variant(codigoFornecedor)}});
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aprendeConversoesEDePara()
{
    TRxMemoryData* t = RxMemoryData;
    const Variant categoria(qint64(edt_CategoriaEntrada->Text().trimmed().toLongLong()));
    QHash<QString, QString> aprendidos;
    for (t->First(); !t->Eof(); t->Next()) {
        const QString material = textoAprendido(t, "ProdutoPara").trimmed();
        const QString unidade = textoAprendido(t, "UnidadeMedida").trimmed().toUpper();
        if (!material.isEmpty() && !unidade.isEmpty()) {
            const Valores chave{{QStringLiteral("MATERIAL"), Variant(material)},
                                {QStringLiteral("UNIDADE"), Variant(unidade)},
                                {QStringLiteral("FATOR"), t->FieldByName(QStringLiteral("FatorConversao"))->Value()}};
            TQuery* existe = consultasGravacao_.abre({QStringLiteral("SELECT MAX(NVL(UNIDADE_DEFAULT, 0)) FROM KORVEL_MAT.CONVERSAO_UNIDADE"),
                                QStringLiteral(" WHERE CODIGO_MATERIAL = :MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                               {chave[0], chave[1]});
            if (existe->Fields(0)->IsNull())
                consultasGravacao_.executa({QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO,"),
                                    QStringLiteral("  FATOR_CONVERSAO, UNIDADE_DEFAULT) VALUES (:MATERIAL, :UNIDADE, :FATOR, 0)")},
                                   chave);
            else if (existe->Fields(0)->AsInteger() != 1)
                consultasGravacao_.executa({QStringLiteral("UPDATE KORVEL_MAT.CONVERSAO_UNIDADE SET FATOR_CONVERSAO = :FATOR"),
                                    QStringLiteral(" WHERE CODIGO_MATERIAL = :MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                                   chave);
        }
        if (agrupadoAprendido(t))
            continue;
        aprendeDePara(consultasGravacao_, aprendidos, "KORVEL_MAT.DEPARA_NATUREZA_OPERACAO", "ID_DEPARA_NATUREZA_OPERACAO", "KORVEL_MAT.SQ_DEPARA_NATUREZA_OPERACAO",
                      "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA", categoria, textoAprendido(t, "CfopDe"),
                      textoAprendido(t, "CfopPara"));
        const QString icms = textoAprendido(t, "IcmsDe");
        aprendeDePara(consultasGravacao_, aprendidos, "KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA", "ID_DEPARA_ST", "KORVEL_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE",
                      "CODIGO_ST_PARA", categoria, icms.isEmpty() ? QStringLiteral("000") : icms, textoAprendido(t, "IcmsPara"));
        // The supplier's code is kept with three digits, as the matching looks it up; the company's
        // code as the clerk confirmed it, which is how the company's IPI table holds it.
        const QString ipi = textoAprendido(t, "IpiDe");
        aprendeDePara(consultasGravacao_, aprendidos, "KORVEL_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "ID_DEPARA_ST_IPI", "KORVEL_MAT.SQ_DEPARA_ST_IPI", "CODIGO_SITUACAO_IPI_DE",
                      "CODIGO_SITUACAO_IPI_PARA", categoria, ipi.isEmpty() ? QStringLiteral("049") : ipiTresDigitos(ipi),
                      textoAprendido(t, "IpiPara"));
        const QString cofins = textoAprendido(t, "CofinsDe");
        if (!cofins.isEmpty())
            aprendeDePara(consultasGravacao_, aprendidos, "KORVEL_MAT.DEPARA_ST_PIS_COFINS", "ID_DEPARA_ST_PIS_COFINS", "KORVEL_MAT.SQ_DEPARA_ST_PIS_COFINS",
                          "CODIGO_ST_PIS_COFINS_DE", "CODIGO_ST_PIS_COFINS_PARA", categoria, cofins, textoAprendido(t, "CofinsPara"));
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::gravaParametrosCte()
{
    // Decided per category by the parameter row itself: the first CT-e of a category without its
    // freight row teaches it, every later one finds it.
    const QString descricao = RxMemoryData->FieldByName(QStringLiteral("ProdutoDescricao"))->AsString().toUpper();
    const Valores chave{{QStringLiteral("CATEGORIA"), SeqCategoriaEntrada()}, {QStringLiteral("DESCRICAO"), Variant(descricao)}};
    TQuery* existe = consultasGravacao_.abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE"),
                        QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND UPPER(MATERIAL_DESCRICAO_DE) = :DESCRICAO")},
                       chave);
    if (!existe->IsEmpty())
        return;
    const comum::InsercaoParametroCte insercao = comum::insercaoParametroCte(chave, itemGravado_);
    consultasGravacao_.executa(insercao.linhas, insercao.valores);
}

} // namespace korvel::xml_import
