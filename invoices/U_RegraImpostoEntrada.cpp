// Each lookup is one statement: a union of one select per priority level, ordered by level (and,
// within a level, by the lowest identifier) with the first row kept.
#include "invoices/U_RegraImpostoEntrada.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <cmath>
#include <functional>
#include <memory>

namespace korvel::invoices {

namespace {
namespace regra_imposto_entrada_local {

// Validity is by whole days and includes both ends: a rule ending on 31 March still holds for an
// entry at 18:00 that day. A null date leaves that side open; the nvl to sysdate never decides the
// result, since the "or" already accepts the null. The text starts with " and" because it is
// appended straight to a level's condition.
const char* const kValidade =
    " and (trunc(:Data_entrada) >= trunc(nvl(data_inicial, sysdate)) or (data_inicial is null))"
    " and (trunc(:Data_entrada) <= trunc(nvl(data_final, sysdate))  or (data_final is null))";

// The returned pointer owns the query, so each lookup's query is destroyed when the function
// holding it ends, also when an exception leaves it.
std::unique_ptr<TQuery> consulta(const QString& texto) { return detalhe::consulta({texto}); }

// The statement of a lookup: the columns returned, the table with its alias i, the identifier
// that breaks ties and the conditions of each level in order.
QString montaSelecao(const char* colunas, const char* tabela, const char* identificador, std::initializer_list<const char*> niveis)
{
    // Each condition is pasted without parentheses before the validity test, so it must be joined
    // by "and" alone; a bare "or" would let rows escape the date check.
    QStringList selecoes;
    int nivel = 0;
    for (const char* condicao : niveis)
        selecoes << QStringLiteral("select i.*, %1 prioridade from %2 i where %3%4")
                        .arg(++nivel)
                        .arg(QString::fromLatin1(tabela), QString::fromLatin1(condicao), QString::fromLatin1(kValidade));
    // The ordering sits in an inner select because Oracle assigns rownum before sorting; filtering
    // at the same level would keep an arbitrary row. If level 1 finds nothing and level 2 finds
    // identifiers 40 and 12, the row with 12 is returned. The same row may appear under two
    // levels, and then its better priority counts.
    return QStringLiteral("select %1 from ( select * from ( %2 ) order by prioridade, %3 ) regra where rownum <= 1")
        .arg(QString::fromLatin1(colunas), selecoes.join(QStringLiteral(" union all ")), QString::fromLatin1(identificador));
}

// Runs a lookup and returns the row's values in the order of the column list, so callers read them
// by position and a reordered list shifts every index. The callback must bind all parameters, as
// it runs just before Open. EAbort is rethrown as it is, so that an abort does not turn into an
// error message.
TRetornaRegra executa(const QString& texto, const QString& imposto, const std::function<void(TQuery&)>& parametros)
{
    auto q = consulta(texto);
    try {
        parametros(*q);
        q->Open();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Only a missing row means "no rule"; a failing lookup is reported, never taken for one.
        throw Exception(QStringLiteral("Ocorreu um erro ao buscar as %1 para entrada desse produto: \n%2")
                            .arg(imposto, QString::fromUtf8(e.what())));
    }
    // No rule is told by a single 0 in the identifier's place, which RegraEncontrada recognises.
    // The result then has one element only, so test it before reading position 1 or beyond.
    if (q->IsEmpty())
        return TRetornaRegra{Variant(0)};
    TRetornaRegra regra;
    regra.reserve(size_t(q->FieldCount()));
    for (int i = 0; i < q->FieldCount(); ++i)
        regra.push_back(q->Fields(i)->Value());
    return regra;
}

void inteiro(TQuery& q, const char* nome, qint64 valor) { q.ParamByName(QString::fromLatin1(nome))->SetAsInteger(valor); }

} // namespace regra_imposto_entrada_local
} // namespace

// The automatic entry tax counts as configured once a start date is filled in, even a future one;
// an empty configuration table gives false. Whether the date has been reached is decided by
// ImpostoEntradaAutoVigente.
bool VerificaImpostoEntradaAuto()
{
    auto q = regra_imposto_entrada_local::consulta(QStringLiteral("select case when (inicio_imposto_entrada_auto is not null) then 1 else 0 end imposto_entrada_automatico "
                                     "from KORVEL.CONFIG_KORVEL"));
    q->Open();
    return !q->IsEmpty() && q->Fields(0)->AsInteger() == 1;
}

// Null here means that the configuration has no row. A row with an empty date is not told apart,
// so ask VerificaImpostoEntradaAuto first, as ImpostoEntradaAutoVigente does.
Variant RetornaInicioImpostoEntradaAuto()
{
    auto q = regra_imposto_entrada_local::consulta(QStringLiteral("select inicio_imposto_entrada_auto from KORVEL.CONFIG_KORVEL "));
    q->Open();
    if (q->IsEmpty())
        return Variant();
    return Variant::FromDate(q->Fields(0)->AsDateTime());
}

// The whole part of a TDateTime is the day, so flooring both sides ignores the time: a start of
// 45000.75 already covers an entry at 45000.25. The configuration is read again on each call.
bool ImpostoEntradaAutoVigente(TDateTime Data_entrada)
{
    if (!VerificaImpostoEntradaAuto())
        return false;
    const Variant inicio = RetornaInicioImpostoEntradaAuto();
    return !inicio.IsNull() && std::floor(Data_entrada) >= std::floor(inicio.AsDateTime());
}

// Category and both states must match at every level. Nature, classification of the establishment
// (enquadramento) and fiscal classification each either equal the argument or are blank in the
// rule, null or 0, so a rule filled in for another value never applies. All three come first, then
// pairs, then single ones, then none. Among single ones the order is nature, fiscal
// classification, enquadramento: a rule with only the fiscal classification beats one with only
// the enquadramento.
TRetornaRegra BuscaRegraImpostoICMS(qint64 sequencial_categoria_entrada, const QString& uf_origem, const QString& uf_destino,
                                    qint64 natureza_estabelecimento, qint64 enquadramento_estabelecimento,
                                    qint64 id_classificacao_fiscal, TDateTime Data_entrada)
{
// Macros, because adjacent literals join at compile time into the plain const char* that
// montaSelecao takes; they are undefined right after use.
#define KORVEL_ICMS_BASE "sequencial_categoria_entrada = :sequencial_categoria_entrada and uf_origem = :uf_origem and uf_destino = :uf_destino"
#define KORVEL_N " and natureza_estabelecimento = :natureza_estabelecimento"
#define KORVEL_E " and enquadramento_estabelecimento = :enquadramento_estabelecimento"
#define KORVEL_C " and id_classificacao_fiscal = :id_classificacao_fiscal"
#define KORVEL_SEM_N " and nvl(natureza_estabelecimento,0) = 0"
#define KORVEL_SEM_E " and nvl(enquadramento_estabelecimento,0) = 0"
#define KORVEL_SEM_C " and nvl(id_classificacao_fiscal,0) = 0"
    // Built on the first call only, which is possible because the text depends on no argument; the
    // values go in as parameters.
    static const QString texto = regra_imposto_entrada_local::montaSelecao(
        "id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento, "
        "enquadramento_estabelecimento, data_inicial, data_final, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, "
        "aliquota_reducao, perc_st_interno, perc_st_mva, perc_st_reducao, aliquota_diferimento, usuario_criacao, data_criacao, "
        "usuario_alteracao, data_alteracao, id_classificacao_fiscal, aliquota_diferencial, credita_icms, credita_icms_st, "
        "credita_diferencial_aliquota, formato_icms_st_retido, aliquota_origem, aliquota_icms_interno",
        "korvel_fis.parametro_imp_ent_icms", "id_parametro_imp_ent_icms",
        {KORVEL_ICMS_BASE KORVEL_N KORVEL_E KORVEL_C, KORVEL_ICMS_BASE KORVEL_N KORVEL_E KORVEL_SEM_C,
         KORVEL_ICMS_BASE KORVEL_N KORVEL_SEM_E KORVEL_C, KORVEL_ICMS_BASE KORVEL_SEM_N KORVEL_E KORVEL_C,
         KORVEL_ICMS_BASE KORVEL_N KORVEL_SEM_E KORVEL_SEM_C, KORVEL_ICMS_BASE KORVEL_SEM_N KORVEL_SEM_E KORVEL_C,
         KORVEL_ICMS_BASE KORVEL_SEM_N KORVEL_E KORVEL_SEM_C, KORVEL_ICMS_BASE KORVEL_SEM_N KORVEL_SEM_E KORVEL_SEM_C});
#undef KORVEL_ICMS_BASE
#undef KORVEL_N
#undef KORVEL_E
#undef KORVEL_C
#undef KORVEL_SEM_N
#undef KORVEL_SEM_E
#undef KORVEL_SEM_C
    return regra_imposto_entrada_local::executa(texto, QStringLiteral("Regras de Impostos de ICMS"), [&](TQuery& q) {
        regra_imposto_entrada_local::inteiro(q, "sequencial_categoria_entrada", sequencial_categoria_entrada);
        q.ParamByName(QStringLiteral("uf_origem"))->SetAsString(uf_origem);
        q.ParamByName(QStringLiteral("uf_destino"))->SetAsString(uf_destino);
        regra_imposto_entrada_local::inteiro(q, "natureza_estabelecimento", natureza_estabelecimento);
        regra_imposto_entrada_local::inteiro(q, "enquadramento_estabelecimento", enquadramento_estabelecimento);
        regra_imposto_entrada_local::inteiro(q, "id_classificacao_fiscal", id_classificacao_fiscal);
        q.ParamByName(QStringLiteral("Data_entrada"))->SetAsDateTime(Data_entrada);
    });
}

// Levels go from category, fiscal classification and entity, to category and fiscal
// classification, to rules of the category whose classification is null or 0. A row found by the
// first level is found by the second too, and the priority keeps the first.
TRetornaRegra BuscaRegraImpostoIPI(qint64 sequencial_categoria_entrada, qint64 id_classificacao_fiscal, qint64 id_entidade,
                                   TDateTime Data_entrada)
{
    static const QString texto = regra_imposto_entrada_local::montaSelecao(
        "id_parametro_imp_ent_ipi, sequencial_categoria_entrada, id_entidade, data_inicial, data_final, codigo_situacao_tributaria, "
        "aliquota, usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal, credita_ipi, debita_ipi",
        "korvel_fis.parametro_imp_ent_ipi", "id_parametro_imp_ent_ipi",
        {"sequencial_categoria_entrada = :sequencial_categoria_entrada and id_classificacao_fiscal = :id_classificacao_fiscal"
         " and id_entidade = :id_entidade",
         "sequencial_categoria_entrada = :sequencial_categoria_entrada and id_classificacao_fiscal = :id_classificacao_fiscal",
         "sequencial_categoria_entrada = :sequencial_categoria_entrada and nvl(id_classificacao_fiscal,0) = 0"});
    return regra_imposto_entrada_local::executa(texto, QStringLiteral("Regras de impostos de IPI"), [&](TQuery& q) {
        regra_imposto_entrada_local::inteiro(q, "sequencial_categoria_entrada", sequencial_categoria_entrada);
        regra_imposto_entrada_local::inteiro(q, "id_classificacao_fiscal", id_classificacao_fiscal);
        regra_imposto_entrada_local::inteiro(q, "id_entidade", id_entidade);
        q.ParamByName(QStringLiteral("Data_entrada"))->SetAsDateTime(Data_entrada);
    });
}

// The enquadramento is compared with null and 0 as equals, so an argument of 0 finds a rule where
// it is null. The last level takes rules without fiscal classification. The enquadramento comes
// before the entity in the arguments, and as both are qint64 the compiler will not notice a swap.
TRetornaRegra BuscaRegraImpostoPisCofins(qint64 sequencial_categoria_entrada, qint64 id_classificacao_fiscal,
                                         qint64 enquadramento_estabelecimento, qint64 id_entidade, TDateTime Data_entrada)
{
#define KORVEL_CAT_CLASS "sequencial_categoria_entrada = :sequencial_categoria_entrada and id_classificacao_fiscal = :id_classificacao_fiscal"
#define KORVEL_ENQ " and nvl(enquadramento_estabelecimento,0) = nvl(:enquadramento_estabelecimento,0)"
    static const QString texto = regra_imposto_entrada_local::montaSelecao(
        "id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, enquadramento_estabelecimento, id_entidade, data_inicial, "
        "data_final, codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins, "
        "credito_presumido, usuario_criacao, data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal, credita_pis, "
        "credita_cofins",
        "korvel_fis.parametro_imp_ent_piscofins", "id_parametro_imp_ent_piscofins",
        {KORVEL_CAT_CLASS KORVEL_ENQ " and nvl(id_entidade,0) = :id_entidade",
         KORVEL_CAT_CLASS KORVEL_ENQ " and nvl(id_entidade,0) = 0",
         KORVEL_CAT_CLASS " and nvl(enquadramento_estabelecimento,0) = 0 and id_entidade = :id_entidade",
         KORVEL_CAT_CLASS,
         "sequencial_categoria_entrada = :sequencial_categoria_entrada and nvl(id_classificacao_fiscal,0) = 0"});
#undef KORVEL_CAT_CLASS
#undef KORVEL_ENQ
    return regra_imposto_entrada_local::executa(texto, QStringLiteral("Regras de impostos de PIS/COFINS"), [&](TQuery& q) {
        regra_imposto_entrada_local::inteiro(q, "sequencial_categoria_entrada", sequencial_categoria_entrada);
        regra_imposto_entrada_local::inteiro(q, "id_classificacao_fiscal", id_classificacao_fiscal);
        regra_imposto_entrada_local::inteiro(q, "enquadramento_estabelecimento", enquadramento_estabelecimento);
        regra_imposto_entrada_local::inteiro(q, "id_entidade", id_entidade);
        q.ParamByName(QStringLiteral("Data_entrada"))->SetAsDateTime(Data_entrada);
    });
}

// Relies on the identifier being the first column of all three lookups. The 0 of a missing rule, a
// null and an empty vector all give false, and emptiness is tested first so that regra[0] exists;
// an identifier of 57 gives true.
bool RegraEncontrada(const TRetornaRegra& regra)
{
    return !regra.empty() && !regra[0].IsNull() && regra[0].AsFloat() > 0;
}

} // namespace korvel::invoices
