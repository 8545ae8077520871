// The first-print numbering shared by the forms that number an invoice from its company's
// outgoing-invoice series, and what they read of the caller's invoice record.
#include "printing/numeracao_nota.h"

#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QVariant>
#include <cmath>

namespace U_Impressao_Matricial::numeracao {

using namespace korvel;

namespace {

// The constructor sets this savepoint and desfaz rolls back to it, so both must build their
// statement from the same name.
const QString kSavepointNumeracao = QStringLiteral("NUMERACAO_NOTA_SAIDA");

// Opens a short-lived query on the database name of the given connection, the same one the invoice
// record uses, so that the savepoint, the lock and the updates belong to one transaction. The
// parameters are set after the whole text is in place, and each name passed must occur in it.
void executaNaConexao(TDatabase* db, const QStringList& sql,
                      const std::vector<std::pair<QString, Variant>>& parametros = {})
{
    TQuery q;
    q.SetDatabaseName(db->DatabaseName());
    for (const QString& linha : sql)
        q.SQL().Add(linha);
    for (const auto& [nome, valor] : parametros)
        q.ParamByName(nome)->SetValue(valor);
    q.ExecSQL();
}

// Error 54 is Oracle's "resource busy". An EDBEngineError is judged by its native code alone; the
// message text is searched only for other exception types.
bool seriePresaPorOutro(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const EDBEngineError*>(&e))
        return b->NativeError() == 54;
    return QString::fromUtf8(e.what()).contains(QLatin1String("ORA-00054"));
}

// Rounds before converting, so a key held as a double prints as plain digits, with neither
// decimals nor exponent.
QString inteiro(double v) { return QString::number(qint64(std::llround(v))); }

} // namespace

// Skips a number whose last six digits are all zero, which UltimosSeisDigitos would show as
// 000000: 1000000 becomes 1000001. Numbers of up to six digits stay as they are, so 100000 is
// kept.
double SemZerosNoFinal(double numero)
{
    const QString digitos = inteiro(numero);
    if (digitos.size() > 6 && digitos.endsWith(QLatin1String("000000")))
        return numero + 1;
    return numero;
}

// 1234567 gives 234567, while 1234 stays 1234: short numbers are not padded with zeros.
QString UltimosSeisDigitos(double numero)
{
    const QString digitos = inteiro(numero);
    return digitos.size() > 6 ? digitos.right(6) : digitos;
}

// Draws the number and writes it, but leaves it pending until Confirma. When anything fails, the
// constructor undoes its own work before throwing, because the destructor does not run for an
// object that was never fully built.
TNotaNumerada::TNotaNumerada(TQuery* registro, const TNumeracao& n) : registro_(registro)
{
    TDatabase* db = registro->Database();
    // A transaction of our own is committed by Confirma; inside someone else's only a savepoint
    // is ours.
    propria_ = !db->InTransaction();
    if (propria_)
        db->StartTransaction();
    else
        executaNaConexao(db, {QStringLiteral("SAVEPOINT ") + kSavepointNumeracao});
    // Raised once the transaction or savepoint exists, so that from here on desfaz has something
    // to go back to.
    pendente_ = true;

    bool semSerie = false;
    try {
        try {
            // The lock must come before the maximum is read: otherwise two stations could read the
            // same maximum and draw the same number. It lasts until the transaction ends or is
            // rolled back to the savepoint.
            executaNaConexao(db, {QStringLiteral("Begin "),
                                  QStringLiteral("lock table korvel_mat.nota_saida_sequencia in exclusive mode; "),
                                  QStringLiteral("End; ")});
        } catch (const std::exception& e) {
            if (!seriePresaPorOutro(e))
                throw;
            throw Exception(QStringLiteral("A numeração das notas está em uso por outra estação. "
                                           "Aguarde alguns instantes e tente imprimir novamente."));
        }

        {
            TQuery proxima;
            proxima.SetDatabaseName(db->DatabaseName());
            // The tag is put into the SQL text, not bound as a parameter, so it has to be valid
            // straight after SELECT here and after UPDATE below.
            proxima.SQL().Add(n.tag.isEmpty() ? QStringLiteral("Select Max(sequencia_nota) + 1 proxima_nota ")
                                              : QStringLiteral("Select %1 Max(sequencia_nota) + 1 proxima_nota ").arg(n.tag));
            proxima.SQL().Add(QStringLiteral("  from korvel_mat.nota_saida_sequencia "));
            proxima.SQL().Add(QStringLiteral(" where codigo_empresa = :empresa "));
            proxima.ParamByName(QStringLiteral("empresa"))->SetAsFloat(n.empresa);
            proxima.Open();
            TField* campo = proxima.FieldByName(QStringLiteral("proxima_nota"));
            // MAX over no rows still returns one row holding null, so a company without a series
            // shows up as a null field rather than an empty result.
            if (proxima.IsEmpty() || campo->IsNull()) {
                // Without a series the invoice would be numbered 0.
                semSerie = true;
                Abort();
            }
            // A highest number of 999999 gives 1000000, which is stored as 1000001.
            numero_ = SemZerosNoFinal(campo->AsFloat());
        }

        // A record already being edited or inserted is not put into edit again; its open changes
        // are posted together with the number.
        if (registro->State() != dsEdit && registro->State() != dsInsert)
            registro->Edit();
        registro->FieldByName(QStringLiteral("nota_entrada"))->SetAsFloat(numero_);
        registro->Post();

        // One block gives the same number to the series, the invoice and the stock entries of its
        // items. Setting USO_INTERNO to 'I' is also what makes a later Pelbrano print skip the
        // numbering.
        QStringList bloco = {
            QStringLiteral(" BEGIN  "),
            n.tag.isEmpty() ? QStringLiteral(" UPDATE KORVEL_MAT.NOTA_SAIDA_SEQUENCIA ")
                            : QStringLiteral(" UPDATE %1 KORVEL_MAT.NOTA_SAIDA_SEQUENCIA ").arg(n.tag),
            QStringLiteral("    SET SEQUENCIA_NOTA = :nota     "),
            QStringLiteral("  WHERE CODIGO_EMPRESA = :empresa; "),
            QStringLiteral(" UPDATE KORVEL_MAT.NOTA_ENTRADA "),
            QStringLiteral("    SET USO_INTERNO  = 'I',  "),
            QStringLiteral("        NOTA_ENTRADA = :nota   "),
        };
        // This clause and its parameter further down depend on the same condition and must be
        // added or left out together.
        if (n.propriedade)
            bloco << QStringLiteral("     , ID_PROPRIEDADE_RURAL = :id_propriedade_rural");
        bloco << QStringLiteral("  WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada; ")
              << QStringLiteral(" UPDATE KORVEL_MAT.CONTA_CORRENTE_ESTOQUE ")
              << QStringLiteral("    SET DOCUMENTO = :documento ")
              << QStringLiteral("  WHERE SEQUENCIAL_MATERIAL IN ( SELECT SEQUENCIAL_MATERIAL FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada); ")
              << QStringLiteral(" END;          ");
        std::vector<std::pair<QString, Variant>> parametros = {
            {QStringLiteral("nota"), Variant(numero_)},
            {QStringLiteral("empresa"), Variant(n.empresa)},
            {QStringLiteral("sequencial_nota_entrada"), Variant(n.chave)},
            {QStringLiteral("documento"), Variant(numero_)},
        };
        if (n.propriedade)
            parametros.emplace_back(QStringLiteral("id_propriedade_rural"), Variant(*n.propriedade));
        executaNaConexao(db, bloco, parametros);
    } catch (...) {
        // Undone before the message is shown, so the lock on the series is not held while the
        // dialog waits for the clerk.
        desfaz();
        if (semSerie) {
            ui::MessageDlg(QStringLiteral("A empresa %1 não possui sequência de notas fiscais cadastrada: "
                                          "não é possível numerar a nota.").arg(inteiro(n.empresa)),
                           ui::mtWarning, {ui::mbOK});
        }
        throw;
    }
}

// An object dropped without Confirma, for instance because printing threw, gives its number back;
// after Confirma this does nothing.
TNotaNumerada::~TNotaNumerada() { desfaz(); }

void TNotaNumerada::Confirma()
{
    if (!pendente_)
        return;
    TDatabase* db = registro_->Database();
    // Inside a caller's transaction nothing is committed here: the number stands or falls with
    // that transaction.
    if (propria_ && db->InTransaction())
        db->Commit();
    pendente_ = false;
    registro_->CommitUpdates();
}

// Runs from the destructor and from the constructor's catch, so it must not throw: errors while
// undoing are swallowed, and the original exception goes on.
void TNotaNumerada::desfaz() noexcept
{
    if (!pendente_)
        return;
    pendente_ = false;
    try {
        TDatabase* db = registro_->Database();
        if (propria_) {
            if (db->InTransaction())
                db->Rollback();
        } else {
            executaNaConexao(db, {QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepointNumeracao});
        }
    } catch (...) {
    }
    // Kept in a try of its own so that the record's changes are dropped even when the rollback
    // fails.
    try {
        registro_->CancelUpdates();
    } catch (...) {
    }
}

// Looks the query up by object name among the owner's descendants. A null owner, no such query and
// a closed one all end in the same exception, so the result is an open query that still belongs to
// the form.
TQuery* RegistroDoChamador(QObject* owner)
{
    TQuery* registro = owner ? owner->findChild<TQuery*>(QStringLiteral("Q_Nota_Entrada")) : nullptr;
    if (!registro || !registro->Active())
        throw Exception(QStringLiteral("Esta impressão precisa da nota de entrada aberta no formulário que a chamou."));
    return registro;
}

// Gives 0 when there is no owner or the property was never set.
double PropriedadeDoChamador(QObject* owner)
{
    const QVariant v = owner ? owner->property("id_propriedade") : QVariant();
    return v.isValid() ? v.toDouble() : 0;
}

// Called after the header query found no row, to say why; it throws on every path. The order
// matters: invoice, then client, and the carrier is blamed only when both of those exist.
void NotaSemCabecalhoCliente(double chave, double cliente, double transportadora)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT (SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA) NOTAS,"));
    q.SQL().Add(QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE) CLIENTES FROM DUAL"));
    q.ParamByName(QStringLiteral("NOTA"))->SetAsFloat(chave);
    q.ParamByName(QStringLiteral("CLIENTE"))->SetAsFloat(cliente);
    q.Open();
    if (q.FieldByName(QStringLiteral("NOTAS"))->AsInteger() == 0)
        throw Exception(QStringLiteral("Nota de entrada %1 não encontrada para impressão.").arg(inteiro(chave)));
    if (cliente == 0)
        throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: o cliente não foi informado.").arg(inteiro(chave)));
    if (q.FieldByName(QStringLiteral("CLIENTES"))->AsInteger() == 0 || transportadora < 0)
        throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: o cliente %2 não está cadastrado.")
                            .arg(inteiro(chave), inteiro(cliente)));
    throw Exception(QStringLiteral("A nota de entrada %1 não pode ser impressa: a transportadora %2 não está cadastrada.")
                        .arg(inteiro(chave), inteiro(transportadora)));
}

} // namespace U_Impressao_Matricial::numeracao
