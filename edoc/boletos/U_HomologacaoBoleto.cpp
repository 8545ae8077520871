/*
 * Turns a bank account's boleto settings into one text key and, for the title being checked,
 * either stores that key or compares it with the stored one. ValidaHomologacaoBoleto drives the
 * work: it clears the earlier divergences, loads the homologation record into a THomologacaoBoleto
 * that the helpers share, builds the key and then follows the record's HOMOLOGADO value. The
 * comparison goes by position, so the field table, the caption list and the keys already stored
 * must agree on order. The outcome stays in the divergence table, where
 * ExisteDivergenciaHomologacao can look for it afterwards.
 */
#include "edoc/boletos/U_HomologacaoBoleto.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <memory>

namespace korvel::edoc::boletos {

namespace {


// MontaChaveBoleto looks at the first character of origem; whatever is not B, F or P is taken from
// the values passed in as arguments.
struct TCampo { const char* coluna; const char* origem; };  // origem: B boleto, F financial, P parameters, V value

// The order here is the order of the key and must follow CamposChaveHomologacao. There are 53
// entries for 58 captions because AGENCIA stands for six of them: 46 entries before it, 6 agency
// pieces and 6 entries after it make 58. Adding or removing an entry changes the field count, so
// each homologated account with an older key then gets a quantity divergence instead of a field by
// field comparison.
const TCampo kCampos[] = {
    {"NUMERO_DOCUMENTO_BOLETO", "B"}, {"IMPRESSAO_VENCIMENTO_FAT", "B"}, {"COMPLEMENTO_CEDENTE", "B"},
    {"VALOR_MINIMO_BOLETO", "B"}, {"NAO_EMITE_BOLETO_FATURAMENTO", "B"}, {"TAXA_ADICIONAL", "B"},
    {"PERCENTUAL_MORA_DIARIA", "B"}, {"LOCAL_PAGAMENTO", "B"}, {"CARTEIRA", "B"}, {"CARTEIRA_IMPRESSAO", "B"},
    {"ESPECIE_BOLETO", "B"}, {"NOME_CEDENTE", "B"}, {"IMPRIME_ENDERECO_CEDENTE", "B"}, {"ENDERECO_CEDENTE", "B"},
    {"IMPRIME_SACADOR_AVALISTA", "B"}, {"USO_BANCO_COBRANCA", "B"}, {"IMPRIME_DIGITO_VERIFICADOR", "B"},
    {"NOSSO_NUMERO_REGRA_PADRAO", "B"}, {"ACEITE_COBRANCA", "B"}, {"CODIGO_CEDENTE_FORMATADO", "B"},
    {"CODIGO_CEDENTE", "B"}, {"DIGITO_CEDENTE", "B"}, {"CODIGO_EMPRESA_BANCO", "B"},
    {"IDENTIFICACAO_EMPRESA_COBRANCA", "B"}, {"SEQ_CONTA_CORRENTE_DEFAULT", "B"}, {"CONTA_CORRENTE_DEFAULT", "B"},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "B"}, {"TIPO_CONTA", "B"}, {"MULTA", "B"}, {"TIPO_IDENTIFICADOR_BOLETO", "B"},
    {"COBRANCA_REGISTRADA", "B"}, {"TIPO_COBRANCA_CARTEIRA", "B"}, {"CIP", "B"}, {"BOLETO_RESPONSABILIDADE", "B"},
    {"DIAS_PROTESTO", "B"}, {"CODIGO_CONVENIO_PAGAMENTO", "B"}, {"LINHA_DIGITAVEL_RECIB_PAGADOR", "B"},
    {"OPERACAO_DAYCOVAL", "B"}, {"CODIGO_CEDENTE_DAYCOVAL", "B"}, {"DIGITO_CEDENTE_DAYCOVAL", "B"},
    {"NOME_BENEFICIARIO", "B"}, {"IMPRIME_COMPROVANTE_ENTREGA", "F"}, {"OBSERVACAO", "V"}, {"POSTO", "V"},
    {"SEQ_CONTA_CORRESPONDENTE", "B"}, {"BANCO_CORRESPONDENTE", "B"}, {"AGENCIA", "V"},
    {"DESCONTO_ABATIMENTO_BOLETO", "P"}, {"NOSSO_NUMERO_INI", "B"}, {"NOSSO_NUMERO_FIM", "B"}, {"PREFIXO_BOLETO", "B"},
    {"QUANTIDADE_RESTA_MSG", "B"}, {"FLAG_MENSAGEM", "B"}};

// Goes into CAMPO_ALTERADO when the two keys differ in length; it is not one of the setting
// captions, so such a row can be told from a changed setting.
const QString kCampoQuantidade = QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE");

// Inserts one divergence row. Account, collection type and title all come from h, so h must be
// loaded and have its title set before this is called.
void GravaDivergenciaHomologacao(const THomologacaoBoleto& h, const QString& campo, const QString& antigo,
                                 const QString& novo)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "INSERT INTO KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
        "  SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES (:C, :E, :T, :CAMPO, :ANTIGO, :NOVO)"));
    q->ParamByName(QStringLiteral("C"))->SetValue(h.sequencial_conta_corrente);
    q->ParamByName(QStringLiteral("E"))->SetValue(h.Id_especie_cobranca);
    q->ParamByName(QStringLiteral("T"))->SetValue(h.Sequencial_titulo_receber);
    q->ParamByName(QStringLiteral("CAMPO"))->SetValue(campo);
    q->ParamByName(QStringLiteral("ANTIGO"))->SetValue(antigo);
    q->ParamByName(QStringLiteral("NOVO"))->SetValue(novo);
    q->ExecSQL();
}

// Records the differences between the stored key (antigos) and the current one (novos). For
// example, "2" against "3" at index 28 gives a row with the caption "Multa", old value 2 and new
// value 3.
void ComparaChaveHomologacao(const THomologacaoBoleto& h, const QStringList& antigos, const QStringList& novos)
{
    // With different lengths the positions no longer name the same settings, so one row for the
    // quantity replaces the comparison by field.
    if (antigos.size() != novos.size()) {
        // The figures are the counts less one, that is, the number of "|" in each key: 58 fields
        // are recorded as 57, and an empty stored key, which splits into one field, as 0.
        GravaDivergenciaHomologacao(h, kCampoQuantidade, QString::number(antigos.size() - 1), QString::number(novos.size() - 1));
        ui::MessageBox(QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
                       QStringLiteral(".:: Erro ::."), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    const QStringList& campos = CamposChaveHomologacao();
    // The second bound keeps the caption lookup within the list when both keys have the same
    // length but more fields than there are captions.
    for (qsizetype i = 0; i < antigos.size() && i < campos.size(); ++i)
        if (antigos[i] != novos[i])
            GravaDivergenciaHomologacao(h, campos[i], antigos[i], novos[i]);
}

// The key text split at "|"; an empty text gives one empty field, as the text utility does.
QStringList Separa(const QString& texto) { return texto.split(QLatin1Char('|')); }

// Stores the key on the homologation record and adds a history row of type 'B'. User and server
// time are read once, so both rows carry the same values.
void AtualizaChaveHomologacao(const THomologacaoBoleto& h, const QString& chave)
{
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    const TDateTime agora = U_Rotinas_BD::RetornaDataServidor();
    // A version text that is not an integer leaves ok false, and version 1 is stored in its place.
    bool ok = false;
    const int versao = h.Versao_chave_boleto.toInt(&ok);
    // CHAVE_BOLETO is cleared because the key is kept in CHAVE_BOLETO_TEXTO, the column
    // CarregaHomologacaoBoleto reads. NVL turns a Null HOMOLOGADO into 0 and leaves other values
    // alone, so storing a key does not change whether the account is homologated.
    auto q = ConsultaBoleto(QStringLiteral(
        "UPDATE KORVEL_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO_TEXTO = :CHAVE, CHAVE_BOLETO = NULL, DATA_CHAVE_BOLETO = :DATA, "
        "       USUARIO_CHAVE_BOLETO = :USUARIO, VERSAO_CHAVE_BOLETO = :VERSAO, HOMOLOGADO = NVL(HOMOLOGADO, 0) "
        " WHERE ID_HOMOLOGACAO_BOLETO = :ID"));
    // An empty key, which ValidaHomologacaoBoleto passes for versions other than 1, is written as
    // Null.
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave.isEmpty() ? Variant() : Variant(chave));
    q->ParamByName(QStringLiteral("DATA"))->SetValue(Variant::FromDate(agora));
    q->ParamByName(QStringLiteral("USUARIO"))->SetValue(usuario);
    q->ParamByName(QStringLiteral("VERSAO"))->SetValue(ok ? versao : 1);
    q->ParamByName(QStringLiteral("ID"))->SetValue(h.Id_homologacao_boleto);
    q->ExecSQL();
    auto hist = ConsultaBoleto(QStringLiteral(
        "INSERT INTO KORVEL_FIN.HISTORICO_HOMOLOGACAO (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
        "  TIPO, SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA) "
        "VALUES (KORVEL_FIN.SQ_HISTORICO_HOMOLOGACAO.NEXTVAL, :C, :E, 'B', :T, :USUARIO, :DATA)"));
    hist->ParamByName(QStringLiteral("C"))->SetValue(h.sequencial_conta_corrente);
    hist->ParamByName(QStringLiteral("E"))->SetValue(h.Id_especie_cobranca);
    hist->ParamByName(QStringLiteral("T"))->SetValue(h.Sequencial_titulo_receber);
    hist->ParamByName(QStringLiteral("USUARIO"))->SetValue(usuario);
    hist->ParamByName(QStringLiteral("DATA"))->SetValue(Variant::FromDate(agora));
    hist->ExecSQL();
}

} // namespace

const QStringList& CamposChaveHomologacao()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList campos = {
        "Número Documento", "Impressão Vencimento", "Complemento Cedente", "Valor Mínimo Boleto",
        "Não Imprimir/Enviar Boleto no Faturamento", "Taxa Adicional", "Mora Diária", "Local Pagamento", "Carteira",
        "Carteira Boleto", "Espécie Boleto", "Nome Cedente", "Imprime Endereço Cedente", "Endereço Cedente",
        "Imprime Sacador Avalista", "Uso Banco", "Imprime Dígito Verificador", "Seguir Regra Padrão para o Nosso Número",
        "Aceite", "Código Cedente Formatado", "Código Cedente", "Dígito Cedente", "Código Empresa Banco",
        "Identificação Empresa", "Sequencial Conta Corrente Default", "Conta Corrente Default",
        "Dígito Conta Corrente Default", "Tipo Conta", "Multa", "Tipo Identificador Boleto", "Cobrança Registrada",
        "Tipo Cobrança", "CIP", "Responsabilidade Boleto", "Dias Protesto", "Convênio Pagamento",
        "Imprime Linha Digitável no Recibo do Pagador", "Operação DAYCOVAL", "Código Cedente DAYCOVAL",
        "Dígito Cedente DAYCOVAL", "Nome Beneficiário", "Imprime Comprovante Entrega", "Observação", "Posto Agência",
        "Conta Correspondente", "Banco Correspondente", "Agencia Default", "Dígito Agência Default",
        "Agência Correspondente", "Dígito Agência Correspondente", "Conta Correspondente", "Dígito Conta Correspondente",
        "Desconto Abatimento Boleto", "Início Faixa", "Fim Faixa", "Prefixo/Código Convenio", "Quantidade para Aviso",
        "Exibir Aviso de Término da Faixa"};
    return campos;
}

// Walks kCampos in order and takes each text from the row its origin names. A Null or absent
// column gives an empty field rather than being skipped, which keeps the later fields in their
// positions.
QString MontaChaveBoleto(const TLinhaBoleto& b, const TLinhaBoleto& fin, const TLinhaBoleto& par, const QString& observacao,
                         const QString& posto, const QString& dadosAgencia)
{
    QStringList partes;
    for (const TCampo& c : kCampos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        switch (c.origem[0]) {
        case 'B': partes << b.Texto(coluna); break;
        case 'F': partes << fin.Texto(coluna); break;
        case 'P': partes << par.Texto(coluna); break;
        default:
            // A V column other than OBSERVACAO and POSTO takes dadosAgencia. The text is added as
            // it is, so each "|" inside it becomes a field border; the agency data needs five of
            // them to fill its six captions.
            partes << (coluna == QLatin1String("OBSERVACAO") ? observacao : coluna == QLatin1String("POSTO") ? posto : dadosAgencia);
        }
    }
    return partes.join(QLatin1Char('|'));
}

// Homologation records and divergences are kept under this account, so code that asks about a
// title's divergences must pass the same one, not the default account when a correspondent exists.
Variant ContaHomologacao(const TLinhaBoleto& b)
{
    const Variant corr = b[QStringLiteral("SEQ_CONTA_CORRESPONDENTE")];
    return corr.IsNull() ? b[QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")] : corr;
}

bool ExisteDivergenciaHomologacao(const Variant& conta, const Variant& especie)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "select count(1)qtde from KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
        " where SEQUENCIAL_CONTA_CORRENTE = :C and ID_ESPECIE_COBRANCA = :E"));
    q->ParamByName(QStringLiteral("C"))->SetValue(conta);
    q->ParamByName(QStringLiteral("E"))->SetValue(especie);
    q->Open();
    // A count without grouping returns one row even when nothing matches, so the field is read
    // without testing for an empty result.
    const bool existe = q->Fields(0)->Value().AsFloat() > 0;
    q->Close();
    return existe;
}

void ExcluiDivergenciaHomologacao(const Variant& conta, const Variant& especie)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "DELETE FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = :C AND ID_ESPECIE_COBRANCA = :E"));
    q->ParamByName(QStringLiteral("C"))->SetValue(conta);
    q->ParamByName(QStringLiteral("E"))->SetValue(especie);
    q->ExecSQL();
}

// Returns false when the account and collection type have no record. A Null argument also finds
// nothing, since an SQL equality with Null does not hold.
bool CarregaHomologacaoBoleto(THomologacaoBoleto& h, const Variant& conta, const Variant& especie)
{
    // The record is reset first, so a failed search leaves defaults and no data of an earlier
    // account. It also clears the title number, which the caller must therefore set after loading.
    h = THomologacaoBoleto();
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT ID_HOMOLOGACAO_BOLETO, HOMOLOGADO, CHAVE_BOLETO_TEXTO, DATA_CHAVE_BOLETO, USUARIO_CHAVE_BOLETO, VERSAO_CHAVE_BOLETO, "
        "       ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE FROM KORVEL_FIN.HOMOLOGACAO_BOLETO "
        " WHERE ID_ESPECIE_COBRANCA = :E AND SEQUENCIAL_CONTA_CORRENTE = :C"));
    q->ParamByName(QStringLiteral("C"))->SetValue(conta);
    q->ParamByName(QStringLiteral("E"))->SetValue(especie);
    q->Open();
    const bool achou = !q->IsEmpty();
    if (achou) {
        const TLinhaBoleto l = TLinhaBoleto::DaLinhaAtual(*q);
        h.Id_homologacao_boleto = l.Numero(QStringLiteral("ID_HOMOLOGACAO_BOLETO"));
        h.Homologado = l[QStringLiteral("HOMOLOGADO")];
        h.Chave_boleto = l.Texto(QStringLiteral("CHAVE_BOLETO_TEXTO"));
        h.Data_chave_boleto = l.Texto(QStringLiteral("DATA_CHAVE_BOLETO"));
        h.Usuario_chave_boleto = l.Texto(QStringLiteral("USUARIO_CHAVE_BOLETO"));
        h.Versao_chave_boleto = l.Texto(QStringLiteral("VERSAO_CHAVE_BOLETO"));
        h.Id_especie_cobranca = l.Numero(QStringLiteral("ID_ESPECIE_COBRANCA"));
        h.sequencial_conta_corrente = l.Numero(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"));
    }
    q->Close();
    return achou;
}

// Checks one title. Any HOMOLOGADO value other than empty or "0" means the stored key is compared;
// otherwise the current key replaces it and the user is told the account is still in homologation.
void ValidaHomologacaoBoleto(const TLinhaBoleto* b, const TLinhaBoleto& fin, const TLinhaBoleto& par,
                             const QString& observacao, const QString& posto, const QString& dadosAgencia)
{
    if (!b)
        return;
    const Variant conta = ContaHomologacao(*b);
    const Variant especie = (*b)[QStringLiteral("ID_ESPECIE_COBRANCA")];
    // Runs before the record is looked up, so old divergences go even when the account has no
    // homologation record. The delete is by account and collection type, so rows left by another
    // title of the same pair go too, and what remains comes from the latest check.
    ExcluiDivergenciaHomologacao(conta, especie);
    THomologacaoBoleto h;
    if (!CarregaHomologacaoBoleto(h, conta, especie) || h.Id_homologacao_boleto == 0)
        return;
    h.Sequencial_titulo_receber = b->Numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    // A record with no version counts as version 1. The value is set on h, so
    // AtualizaChaveHomologacao also writes it to the database.
    if (h.Versao_chave_boleto.isEmpty() || h.Versao_chave_boleto == QLatin1String("0"))
        h.Versao_chave_boleto = QStringLiteral("1");
    // Version 1 is the one key layout built here. For another version a homologated account is not
    // compared, and one in homologation has its key text stored as Null.
    const bool versao1 = h.Versao_chave_boleto == QLatin1String("1");
    const QString chave = versao1 ? MontaChaveBoleto(*b, fin, par, observacao, posto, dadosAgencia) : QString();
    const QString homologado = VarToStr(h.Homologado);
    if (homologado != QLatin1String("0") && !homologado.isEmpty()) {
        if (versao1)
            ComparaChaveHomologacao(h, Separa(h.Chave_boleto), Separa(chave));
    } else {
        AtualizaChaveHomologacao(h, chave);
        ui::MessageBox(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"), QStringLiteral(".:: Advertência ::."),
                       ui::MB_OK | ui::MB_ICONWARNING);
    }
}

} // namespace korvel::edoc::boletos
