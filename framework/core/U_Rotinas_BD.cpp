/*
 * Answers the module's small database questions and rewrites SQL text before it runs. A routine
 * that needs the server takes a query from novaConsulta, adds the text, binds the values and then
 * opens or executes it; the query ends with the routine unless NovaConsulta or AbreConsulta hands
 * it to the caller. Several single-value lookups end in primeiroValor and give their result both
 * in a reference parameter and as the return value. The session's user and company are asked of
 * the server, not remembered here. The audit log checks the configuration, that user and
 * LogAuditoriaAtivo before it writes.
 */
#include "framework/core/U_Rotinas_BD.h"
#include "framework/core/U_Rotinas_Estacao.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QSysInfo>

namespace U_Rotinas_BD {

using namespace korvel;

bool LogAuditoriaAtivo = false;

namespace {

// Must equal the name the data module gives Database1, since queries find the connection by it.
const QString kDatabase = QStringLiteral("Data_Base");

// Each routine's own query on the shared connection, released when the routine returns.
std::unique_ptr<TQuery> novaConsulta()
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(kDatabase);
    return q;
}

// Opens the query itself, so the parameters must be bound before the call. A result without rows
// or columns gives a default Variant instead of an error.
Variant primeiroValor(TQuery& q)
{
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0)
        return Variant();
    return q.Fields(0)->Value();
}

} // namespace

// Chave is a column name, not a key value: each setting is a column of CONFIG_KORVEL, and
// "ativa_log_auditoria" reads that column. There is no WHERE, so the first row answers.
Variant BuscaConfiguracao(const QString& Chave, Variant& Valor)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT ") + Chave + QStringLiteral(" FROM KORVEL.CONFIG_KORVEL"));
    Valor = primeiroValor(*q);
    return Valor;
}

// Each successful call uses up a number: Oracle does not give sequence values back on a rollback,
// so gaps are normal. The name goes into the statement as text because an identifier cannot be
// bound.
double ProximoValorSequencia(const QString& Sequencia)
{
    const QString nome = Sequencia.trimmed();
    try {
        auto q = novaConsulta();
        q->SQL().Add(QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q->Open();
        return q->FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat();
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

// Reads the database server's clock, so that stations with different local clocks get the same
// time.
TDateTime RetornaDataServidor()
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT SYSDATE Data FROM DUAL"));
    q->Open();
    return q->FieldByName(QStringLiteral("Data"))->AsDateTime();
}

qint64 RetornaEmpresaAtual(Variant& Resultado)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual"));
    q->Open();
    const qint64 empresa = q->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
    Resultado = Variant(empresa);
    return empresa;
}

// Windows sets CLIENTNAME in a remote session, and "Console" there means the local screen. So
// "pc-07" gives "PC-07", while an unset, blank or "console" value gives this computer's name. The
// upper case keeps one spelling per station.
QString RetornaNomeEstacao()
{
    const QString remoto = qEnvironmentVariable("CLIENTNAME").trimmed();
    if (!remoto.isEmpty() && remoto.compare(QLatin1String("Console"), Qt::CaseInsensitive) != 0)
        return remoto.toUpper();
    return QSysInfo::machineHostName().toUpper();
}

QString RetornaNomeEmpresa(double Empresa)
{
    // Zero or a negative code stands for all companies and is answered without a query.
    if (Empresa <= 0)
        return QStringLiteral("<Todas>");
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE Codigo_Empresa = :empresa"));
    q->ParamByName(QStringLiteral("empresa"))->SetAsFloat(Empresa);
    q->Open();
    return q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString().toUpper();
}

// Reads the logo of the session's current company. A missing row, a Null column, bytes that are no
// readable image and a database error all give nullptr, so the caller must test the pointer and
// can go on without a logo.
std::unique_ptr<QImage> CarregaLogotipoEmpresa()
{
    try {
        auto q = novaConsulta();
        q->SQL().Add(QStringLiteral("SELECT LOGOTIPO FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVEL.PKG_KORVEL.GET_EMPRESA"));
        q->Open();
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("LOGOTIPO"))->IsNull())
            return nullptr;
        auto imagem = std::make_unique<QImage>();
        if (!imagem->loadFromData(q->FieldByName(QStringLiteral("LOGOTIPO"))->AsBytes()))
            return nullptr;
        return imagem;
    } catch (const std::exception&) {
        return nullptr;
    }
}

QString RetornaRamoAtividade(double Empresa)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT RAMO_ATIVIDADE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(Empresa);
    return primeiroValor(*q).AsString();
}

QString RetornaNomeInstalacao(QString& Nome)
{
    auto q = novaConsulta();
    // An aggregate without GROUP BY gives one row even from an empty table; the value is then
    // Null.
    q->SQL().Add(QStringLiteral("select UPPER(min(name)) NAME from KORVEL.parameters"));
    Nome = primeiroValor(*q).AsString();
    return Nome;
}

QString RetornaUsuario(QString& Usuario)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT USER FROM DUAL"));
    Usuario = primeiroValor(*q).AsString();
    return Usuario;
}

qint64 RetornaCodigoUsuario()
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT UID CODIGO_USER FROM DUAL"));
    q->Open();
    return q->FieldByName(QStringLiteral("CODIGO_USER"))->AsInteger();
}

qint64 EntidadeAtiva(double IdEntidade)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT ativa FROM KORVEL_VEN.entidade WHERE id_entidade = :id_entidade"));
    q->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(IdEntidade);
    q->Open();
    // An unknown entity gives 0, the same answer as a row whose ativa is 0.
    if (q->IsEmpty())
        return 0;
    return q->FieldByName(QStringLiteral("ativa"))->AsInteger();
}

namespace {
// Writes the lookup shared by BuscaValorCampo and BuscaValoresCampos, with the key as its marker
// :1. The extra condition goes in parentheses so that an OR inside it stays tied to the key: "A =
// 1 OR B = 2" becomes "AND (A = 1 OR B = 2)". Without them, rows of other keys would match.
void montaBusca(TQuery& q, const QString& Tabela, const QString& Campo, const QString& CampoChave, const QString& CondicaoExtra)
{
    q.SQL().Add(QStringLiteral("SELECT ") + Campo + QStringLiteral(" FROM ") + Tabela + QStringLiteral(" WHERE ") + CampoChave
                + QStringLiteral(" = :1"));
    if (!CondicaoExtra.trimmed().isEmpty())
        q.SQL().Add(QStringLiteral("AND (") + CondicaoExtra + QStringLiteral(")"));
}
} // namespace

Variant BuscaValorCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave, Variant& Resultado,
                        const Variant& ValorChave, const QString& CondicaoExtra)
{
    auto q = novaConsulta();
    montaBusca(*q, Tabela, Campo, CampoChave, CondicaoExtra);
    // The key's marker comes first in the text, hence index 0. The key is bound as text whatever
    // type the Variant holds.
    q->Params()[0]->SetDataType(ftString);
    // A Null key stays Null. In SQL nothing equals Null, so the lookup then finds no row and
    // Resultado gets the default Variant.
    q->Params()[0]->SetValue(ValorChave.IsNull() ? Variant() : NormalizeFieldValue(ftString, ValorChave));
    Resultado = primeiroValor(*q);
    return Resultado;
}

// Campos may list several columns: "NOME, CIDADE" gives two parameters with those names. Unlike in
// BuscaValorCampo, the key is not turned into text before it is bound. Only the first row is read.
std::unique_ptr<TParams> BuscaValoresCampos(const QString& Tabela, const QString& Campos, const QString& CampoChave,
                                            const Variant& ValorChave, const QString& CondicaoExtra)
{
    auto q = novaConsulta();
    montaBusca(*q, Tabela, Campos, CampoChave, CondicaoExtra);
    q->Params()[0]->SetValue(ValorChave);
    q->Open();
    if (q->IsEmpty())
        return nullptr;
    auto lista = std::make_unique<TParams>();
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TField* f = q->Fields(i);
        TParam* p = lista->CreateParam(f->DataType(), f->FieldName(), ptInputOutput);
        // The value as text; a Null column gives empty text, not Null.
        p->SetValue(Variant(f->AsString()));
    }
    return lista;
}

std::unique_ptr<TQuery> NovaConsulta(const QString& SQL)
{
    auto q = novaConsulta();
    q->SQL().SetText(SQL);
    return q;
}

// Query is assigned only after Open has succeeded, so an error leaves the caller's pointer as it
// was and the new query is freed. A pointer already held there is overwritten, not released, so
// the caller must release the earlier query first.
TQuery* AbreConsulta(TQuery*& Query, const QString& SQL)
{
    auto q = novaConsulta();
    q->SQL().SetText(SQL);
    q->Open();
    Query = q.release();
    return Query;
}

// Removes the list kept under this key. Call it before filling a key again, because
// InsereClausulaIn only adds rows and old values would otherwise stay in the list.
void LimpaClausulaIn(int Chave)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("DELETE KORVEL.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q->ParamByName(QStringLiteral("Chave"))->SetAsInteger(Chave);
    q->ExecSQL();
}

// Adds one value to the key's list as a row of its own. The value's type picks the column: 42 goes
// to NUMERO, a date to DATA and a string to CARACTER. Another type raises an error before any
// statement is built.
void InsereClausulaIn(int Chave, const Variant& Valor)
{
    QString coluna;
    switch (Valor.type()) {
    case Variant::Type::Integer:
    case Variant::Type::Double:
    case Variant::Type::Currency: coluna = QStringLiteral("NUMERO ) "); break;
    case Variant::Type::Date: coluna = QStringLiteral("DATA )"); break;
    case Variant::Type::String: coluna = QStringLiteral("CARACTER ) "); break;
    default: throw Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , "));
    q->SQL().Add(coluna);
    q->SQL().Add(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(Chave);
    // The value travels as text; the server converts it by the session's settings.
    q->ParamByName(QStringLiteral("DADOS"))->SetAsString(Valor.AsString());
    q->ExecSQL();
}

QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo)
{
    // Qt finds an empty search text at every position, so without this test Novo would be inserted
    // between all the characters.
    if (Antigo.isEmpty())
        return Texto;
    QString resultado = Texto;
    resultado.replace(Antigo, Novo, Qt::CaseSensitive);
    return resultado;
}

// Works line by line, so a text that runs over a line break is not found.
void SubstituiTextoSQL(TQuery& Query, const QString& Antigo, const QString& Novo)
{
    QStringList linhas = Query.SQL().Lines();
    for (QString& l : linhas)
        l = SubstituiTexto(l, Antigo, Novo);
    // The query's text is set again only when some line changed, so a call without a match leaves
    // the query alone.
    if (linhas != Query.SQL().Lines())
        Query.SQL().SetLines(linhas);
}

// Turns several lines into one, trimming each and putting one space between them: "  SELECT A" and
// "  FROM B " give "SELECT A FROM B". A blank line in the middle leaves two spaces.
QString JuntaLinhas(const QString& Texto)
{
    TStrings linhas;
    linhas.SetText(Texto);
    QString resultado;
    for (int i = 0; i < linhas.Count(); ++i)
        resultado += linhas[i].trimmed() + QLatin1Char(' ');
    return resultado.trimmed();
}

// Switches named stretches of the SQL on or off by rewriting their markers. An active block stands
// between an (I) and an (F) marker, each a closed comment. When it is removed, both become (R)
// markers, the first only opening a comment and the second only closing it, so the whole block
// turns into a comment. Activating reverses this, and :P, which was written ::P meanwhile, becomes
// :P again.
void AtivaTrechoSQL(TQuery& Query, const QStringList& Blocos, bool Ativar)
{
    QString texto = Query.SQL().Text();
    for (const QString& nome : Blocos) {
        QString abre, fecha, novoAbre, novoFecha;
        if (Ativar) {
            abre = QStringLiteral("/*") + nome + QStringLiteral("(R)");
            fecha = nome + QStringLiteral("(R)*/");
            novoAbre = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
            novoFecha = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
        } else {
            abre = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
            fecha = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
            novoAbre = QStringLiteral("/*") + nome + QStringLiteral("(R)");
            novoFecha = nome + QStringLiteral("(R)*/");
        }
        // One name may mark several blocks; each pass rewrites the first one still in the searched
        // form, until none is left.
        while (true) {
            const int inicio = texto.indexOf(abre);
            if (inicio < 0)
                break;
            // The search starts after the opening marker because, when activating, both markers
            // share the name and the (R), and the closing one could be found inside the opening
            // one. A block without its end is left unchanged.
            const int fim = texto.indexOf(fecha, inicio + abre.size());
            if (fim < 0)
                break;
            const QString cabeca = texto.left(inicio);
            QString bloco = texto.mid(inicio, fim + fecha.size() - inicio);
            const QString cauda = texto.mid(fim + fecha.size());
            bloco.replace(abre, novoAbre);
            bloco.replace(fecha, novoFecha);
            // Inside a removed block every colon is doubled, so the parameter parser skips it.
            if (Ativar)
                bloco.replace(QStringLiteral("::"), QStringLiteral(":"));
            else
                bloco.replace(QStringLiteral(":"), QStringLiteral("::"));
            const QString novo = cabeca + bloco + cauda;
            // Ends the loop when a pass changes nothing, since the same block would otherwise be
            // found forever.
            if (novo == texto)
                break;
            texto = novo;
        }
    }
    if (texto != Query.SQL().Text())
        Query.SQL().SetText(texto);
}

// Asks the server's package for the text to show for an error. A blank answer falls back to the
// message received, so the original error is not lost.
QString RetornaMensagemErro(const QString& Mensagem, QString& Resultado)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("select korvel.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual"));
    q->ParamByName(QStringLiteral("mensagem"))->SetAsString(Mensagem);
    const QString texto = primeiroValor(*q).AsString();
    Resultado = texto.trimmed().isEmpty() ? Mensagem : texto;
    return Resultado;
}

// True when an API that has a URL also has the named resource. The resource name must match in
// full and the API name only in part, both without regard to case: "fiscal" also finds "API Fiscal
// 2".
bool IntegracaoApiAtiva(const QString& NomeApi, const QString& NomeRecurso)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT 1 ATIVA"));
    q->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.integracao_api a, KORVEL_MAT.integracao_recurso r"));
    q->SQL().Add(QStringLiteral(" WHERE r.id_integracao_api = a.id_integracao_api"));
    q->SQL().Add(QStringLiteral("   AND UPPER(r.nome_recurso) = UPPER(:NomeRecurso)"));
    q->SQL().Add(QStringLiteral("   AND INSTR(UPPER(a.nome), UPPER(:nomeApi)) > 0"));
    q->SQL().Add(QStringLiteral("   AND a.url IS NOT NULL"));
    q->ParamByName(QStringLiteral("NomeRecurso"))->SetAsString(NomeRecurso);
    q->ParamByName(QStringLiteral("nomeApi"))->SetAsString(NomeApi);
    q->Open();
    return !q->IsEmpty();
}

qint64 VerificaLiberacaoVencimento(const QString& NumeroTitulo, const QString& Usuario, TDateTime DataVencimento,
                                   double CodigoFornecedor, double CodigoEmpresa)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("select KORVEL_FIN.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor,"));
    q->SQL().Add(QStringLiteral("       :numero_titulo, :usuario_liberado, :data_vencimento) liberacao"));
    q->SQL().Add(QStringLiteral("  from KORVEL.dual"));
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(CodigoEmpresa);
    q->ParamByName(QStringLiteral("codigo_fornecedor"))->SetAsFloat(CodigoFornecedor);
    q->ParamByName(QStringLiteral("numero_titulo"))->SetAsString(NumeroTitulo);
    q->ParamByName(QStringLiteral("usuario_liberado"))->SetAsString(Usuario);
    q->ParamByName(QStringLiteral("data_vencimento"))->SetAsDateTime(DataVencimento);
    q->Open();
    return q->FieldByName(QStringLiteral("liberacao"))->AsInteger();
}

bool VerificaPermissao(const QString&, const QString&)
{
    return true;
}

// Gives no result: a refusal shows the warning and ends in Abort, so the call belongs before the
// work it guards.
void VerificaPermissaoManifestarCTe()
{
    QString usuario;
    RetornaUsuario(usuario);
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT NVL(cte_permitir_faturar,1) cte_permitir_faturar FROM KORVEL_RH.funcionario"));
    q->SQL().Add(QStringLiteral(" WHERE username = :username"));
    q->ParamByName(QStringLiteral("username"))->SetAsString(usuario.trimmed());
    q->Open();
    // A Null permission counts as 1 through the NVL and lets the user pass. A user without an
    // employee row is refused, as is one whose value is 0.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("cte_permitir_faturar"))->AsInteger() == 0) {
        ui::MessageDlg(QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" "
                                      "sub-aba \"CTe\". Por Favor Verifique!"),
                       ui::mtWarning, {ui::mbOK});
        Abort();
    }
}

// The lookup goes by IdEspecieCobranca and IdContaCorrente; Conta only appears in the warning.
// Avisa decides whether the warning is shown and does not change the result. The code is shown
// with five digits, so 7 reads 00007.
bool VerificaHomologacaoBoleto(const QString& Conta, bool Avisa, double IdEspecieCobranca, double IdContaCorrente)
{
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("SELECT 1 HOMOLOGADO FROM KORVEL_FIN.homologacao_boleto"));
    q->SQL().Add(QStringLiteral(" WHERE id_especie_cobranca = :id_especie_cobranca"));
    q->SQL().Add(QStringLiteral("   AND sequencial_conta_corrente = :sequencial_conta_corrente"));
    q->ParamByName(QStringLiteral("id_especie_cobranca"))->SetAsFloat(IdEspecieCobranca);
    q->ParamByName(QStringLiteral("sequencial_conta_corrente"))->SetAsFloat(IdContaCorrente);
    q->Open();
    if (!q->IsEmpty())
        return true;
    if (Avisa)
        ui::MessageBox(QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta ") + Conta
                           + QStringLiteral(", espécie de cobrança ") + FormatFloat(QStringLiteral("00000"), IdEspecieCobranca)
                           + QStringLiteral("  e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"),
                       QStringLiteral(".:: Advertência ::."), ui::MB_ICONWARNING);
    return false;
}

void GravaLogAuditoria(const QString& Log, const QString& Acao, const QString& Form)
{
    // Written only when the configuration says 0 (a Null or any other value writes nothing).
    Variant ativa;
    BuscaConfiguracao(QStringLiteral("ativa_log_auditoria"), ativa);
    if (ativa.IsNull() || ativa != Variant(0))
        return;
    QString usuario;
    RetornaUsuario(usuario);
    // Actions of the user KORVEL are not logged, nor is anything before LogAuditoriaAtivo has been
    // set.
    if (usuario.toUpper() == QLatin1String("KORVEL") || !LogAuditoriaAtivo)
        return;
    // The block swallows its own SQL errors, so a failed insert does not disturb the operation
    // being logged. Its commit applies to the whole session, so call this routine only where the
    // work pending on the connection may be committed.
    auto q = novaConsulta();
    q->SQL().Add(QStringLiteral("begin"));
    q->SQL().Add(QStringLiteral(" begin"));
    q->SQL().Add(QStringLiteral("  insert into KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"));
    q->SQL().Add(QStringLiteral("    values (USER, sysdate, :form, :action, :log ); "));
    q->SQL().Add(QStringLiteral("  commit;"));
    q->SQL().Add(QStringLiteral(" EXCEPTION WHEN others THEN"));
    q->SQL().Add(QStringLiteral("   null;"));
    q->SQL().Add(QStringLiteral(" end;"));
    q->SQL().Add(QStringLiteral("end;"));
    q->ParamByName(QStringLiteral("form"))->SetAsString(Form);
    q->ParamByName(QStringLiteral("action"))->SetAsString(Acao);
    q->ParamByName(QStringLiteral("log"))->SetAsString(Log);
    q->ExecSQL();
}

} // namespace U_Rotinas_BD
