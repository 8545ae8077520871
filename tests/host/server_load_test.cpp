// Twenty clerks' workstations at once on one server database filled with the demo: each a program
// of its own (load_clerk) driving the module's windows, importing collected NF-e (its own numbers,
// and a few that other clerks import too), closing the same open invoices and sending the demo's
// outgoing NF-e to the fake e-document manager (every clerk the same ones), for a bounded time.
// Afterwards every committed invoice is there exactly once, whole, every sent NF-e reached the
// manager in one batch and is there once in the state its send left, and every refusal a clerk saw
// is one the module answers a clerk with when another holds the row or took the document.
//
// KORVEL_LOAD_SECONDS sets each clerk's time (a few seconds by default, so the suite stays fast).
#include "fake_manager.h"
#include "test_server.h"
#include "test_support.h"

#include "database/database.h"
#include "platform/oracle/engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <set>

#include "tests/support/qstring_print.h"

// Failure messages name the programs' texts as they are.
static std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace {

using Binds = std::vector<std::pair<QString, korvel::Variant>>;

constexpr int kClerks = 20;
// Each clerk's own documents: enough for the CI run's few seconds, and for a longer run one for
// each second, so that its clerks work its whole time (an import takes about a second); a
// clerk's numbers are a hundred apart.
int ownDocuments(double seconds) { return std::clamp(int(seconds), 8, 99); }
constexpr int kSharedDocuments = 5;
// A short bound on lock waits, so that saves meeting another clerk's open one are refused too.
constexpr int kLockTimeoutMs = 100;

// The access key of an NF-e of the demo supplier's with another number: the same issuer, model and
// series, the number and its code in their places, and the check digit computed again (modulo 11).
QString keyWithNumber(const QString& key, int number)
{
    QString k = key.left(25) + QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0')) + key.mid(34, 1)
                + QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    int sum = 0, weight = 2;
    for (int i = k.size() - 1; i >= 0; --i) {
        sum += k[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int dv = 11 - sum % 11;
    return k + QString::number(dv >= 10 ? 0 : dv);
}

struct Op {
    int clerk;
    QString kind, number, outcome, text;
    int ms;
};

// Samples the server's sessions while the clerks work: how many wait for a lock, the longest
// statement or open transaction seen, and, once one has lasted past kStallMs, who waits on whom
// then (each session's state, wait, the sessions blocking it and its statement), so that a run
// held up says by what.
class LockWatch {
public:
    static constexpr qint64 kStallMs = 10000;
    LockWatch(const QString& uri, const QString& dbName)
    {
        conn_ = PQconnectdb(korvel::test::withDatabase(uri, QStringLiteral("postgres")).toUtf8().constData());
        name_ = dbName.toUtf8();
    }
    ~LockWatch() { PQfinish(conn_); }
    void sample()
    {
        const char* v[] = {name_.constData()};
        PGresult* r = PQexecParams(conn_,
                                   "SELECT pid, state, COALESCE(wait_event_type, '-') || ':' || COALESCE(wait_event, '-'), pg_blocking_pids(pid)::text,"
                                   " (EXTRACT(EPOCH FROM now() - COALESCE(CASE WHEN state = 'active' THEN query_start END, xact_start)) * 1000)::bigint,"
                                   " left(regexp_replace(query, '\\s+', ' ', 'g'), 160)"
                                   " FROM pg_stat_activity WHERE datname = $1 AND state <> 'idle' AND pid <> pg_backend_pid() ORDER BY pid",
                                   1, nullptr, v, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            int n = 0;
            qint64 longestNow = 0;
            QStringList sessions;
            for (int i = 0; i < PQntuples(r); ++i) {
                const QString wait = QString::fromUtf8(PQgetvalue(r, i, 2));
                const qint64 ms = QByteArray(PQgetvalue(r, i, 4)).toLongLong();
                if (wait.startsWith(QLatin1String("Lock:")))
                    ++n;
                longestNow = std::max(longestNow, ms);
                sessions << QStringLiteral("pid %1 %2 %3 blocked by %4 for %5 ms: %6")
                                .arg(QString::fromUtf8(PQgetvalue(r, i, 0)), QString::fromUtf8(PQgetvalue(r, i, 1)), wait,
                                     QString::fromUtf8(PQgetvalue(r, i, 3)))
                                .arg(ms)
                                .arg(QString::fromUtf8(PQgetvalue(r, i, 5)));
            }
            waiting += n;
            samplesWaiting += n > 0;
            most = std::max(most, n);
            longest = std::max(longest, longestNow);
            if (longestNow > kStallMs)
                stalled = sessions.join(QLatin1Char('\n'));
            now = sessions.join(QLatin1Char('\n'));
            ++samples;
        }
        PQclear(r);
    }
    int waiting = 0, samplesWaiting = 0, most = 0, samples = 0;
    qint64 longest = 0;  // ms: the longest statement, or transaction between statements, seen
    QString stalled;     // the server's sessions when one last lasted past kStallMs
    QString now;         // the server's sessions at the last sample

private:
    PGconn* conn_;
    QByteArray name_;
};

class ServerLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (korvel::test::serverTurnedOff())
            GTEST_SKIP() << "KORVEL_TEST_PG=off";
        // The demo of the clock's day as the run keeps it on the server (loaded once for every
        // program that asks for it; the clerk's day proves the load into an empty database).
        QElapsedTimer t;
        t.start();
        server_ = std::make_unique<korvel::test::ServerDatabase>(korvel::test::demoKey(std::nullopt), [](const QString& uri) {
            korvel::database::openDatabase(uri, true);
        }, korvel::test::ServerDatabase::Kept::ByTheServer);
        db_ = korvel::database::openDatabase(server_->uri(), false).database;
        std::printf("demo database ready on the server in %lld ms\n", t.elapsed());
        s_ = db_->openSession(QStringLiteral("KORVEL"));
    }
    QString dbName() const { return server_->uri().section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0); }

    // The database collects NF-e of the demo supplier's with these numbers for company 1, as it
    // collected Minuano's 9123: the document, its XML and the recipient's acknowledgement.
    void collect(const std::vector<int>& numbers)
    {
        const QString key = s_->selectValue(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE ID_MDECONSULTARETORNO = 1")).AsString();
        const QString xml = s_->selectValue(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_FIS.MDE_XMLNFE WHERE ID_MDEXMLNFE = 1")).AsString();
        ASSERT_EQ(key.size(), 44);
        ASSERT_TRUE(xml.contains(QStringLiteral("<nNF>9123</nNF>")));
        for (const int n : numbers) {
            const QString k = keyWithNumber(key, n);
            keys_[n] = k;
            const int id = 1000 + n % 100000;
            QString x = xml;
            x.replace(key, k)
                .replace(QStringLiteral("<nNF>9123</nNF>"), QStringLiteral("<nNF>%1</nNF>").arg(n))
                .replace(QStringLiteral("<cNF>00009123</cNF>"), QStringLiteral("<cNF>%1</cNF>").arg(n, 8, 10, QLatin1Char('0')))
                .replace(QStringLiteral("<cDV>6</cDV>"), QStringLiteral("<cDV>%1</cDV>").arg(k.right(1)))
                .replace(QStringLiteral("<nFat>9123</nFat>"), QStringLiteral("<nFat>%1</nFat>").arg(n));
            const Binds b = {{QStringLiteral("ID"), id}, {QStringLiteral("CHAVE"), k}, {QStringLiteral("NNF"), n}};
            s_->execute(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA, SITUACAO_NFE, ESPECIE, SERIE, NNF,"
                                       " CNPJ_EMITENTE, NOME_EMITENTE, VALOR_TOTAL, DATA_EMISSAO, HANDLE, NSU, CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO)"
                                       " SELECT :ID, :CHAVE, CODIGO_EMPRESA, SITUACAO_NFE, ESPECIE, SERIE, :NNF, CNPJ_EMITENTE, NOME_EMITENTE, VALOR_TOTAL, DATA_EMISSAO,"
                                       " HANDLE + :ID, NSU + :ID, CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE ID_MDECONSULTARETORNO = 1"),
                        b);
            s_->execute(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_XMLNFE (ID_MDEXMLNFE, CHAVE_ACESSO, ARQUIVO_XML) VALUES (:ID, :CHAVE, :XML)"),
                        {{QStringLiteral("ID"), id}, {QStringLiteral("CHAVE"), k}, {QStringLiteral("XML"), x}});
            s_->execute(QStringLiteral("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO, CODIGO_EMPRESA, ESPECIE, USUARIO, WEBSERVICE_RETORNO)"
                                       " SELECT :ID, :CHAVE, EVENTO, DATA_EVENTO, CODIGO_EMPRESA, ESPECIE, USUARIO, WEBSERVICE_RETORNO FROM KORVEL_NFE.HISTORICO_MANIFESTO"
                                       " WHERE ID_HISTORICO_MANIFESTO = 101"),
                        {{QStringLiteral("ID"), id}, {QStringLiteral("CHAVE"), k}});
        }
        s_->commit();
    }

    QString value(const QString& sql, const Binds& b = {}) { return s_->selectValue(sql, b).AsString(); }

    // Starts the clerks' programs, lets them go at once and returns what each saw; `ran` is the
    // time from the start to the last one's end.
    std::vector<Op> runClerks(double seconds, const QStringList& open, const QStringList& outgoing, const QStringList& toPay, const QStringList& toGenerate,
                              LockWatch& locks, qint64& ran)
    {
        std::vector<std::unique_ptr<QProcess>> clerks;
        QElapsedTimer started;
        started.start();
        for (int c = 0; c < kClerks; ++c) {
            QStringList imports{QString::number(70000 + c % kSharedDocuments)};
            for (int k = 0; k < ownDocuments(seconds); ++k)
                imports << QString::number(71000 + c * 100 + k);
            QStringList closes;
            for (int i = 0; i < open.size(); ++i)
                closes << open[(c + i) % open.size()];
            QStringList sends;
            for (int i = 0; i < outgoing.size(); ++i)
                sends << outgoing[(c + i) % outgoing.size()];
            QStringList pays;
            for (int i = 0; i < toPay.size(); ++i)
                pays << toPay[(c + i) % toPay.size()];
            QStringList generates;
            for (int i = 0; i < toGenerate.size(); ++i)
                generates << toGenerate[(c + i) % toGenerate.size()];
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Each workstation has its own home (its preferences) and the installation's lock bound.
            const QString home = korvel::test::freshTempDir(QStringLiteral("load_clerk_%1").arg(c));
            env.insert(QStringLiteral("HOME"), home);
            env.insert(QStringLiteral("KORVEL_LOCK_TIMEOUT_MS"), QString::number(kLockTimeoutMs));
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QStringLiteral(KORVEL_LOAD_CLERK), {QStringLiteral("--db"), server_->uri(), QStringLiteral("--seconds"), QString::number(seconds),
                                                         QStringLiteral("--import"), imports.join(QLatin1Char(',')), QStringLiteral("--close"),
                                                         closes.join(QLatin1Char(',')), QStringLiteral("--send"), sends.join(QLatin1Char(',')),
                                                         QStringLiteral("--pay"), pays.join(QLatin1Char(',')), QStringLiteral("--generate"),
                                                         generates.join(QLatin1Char(',')), QStringLiteral("--first"), QString::number(c % 5)});
            clerks.push_back(std::move(p));
        }
        for (int c = 0; c < kClerks; ++c) {
            QProcess& p = *clerks[c];
            while (!p.canReadLine() && p.state() != QProcess::NotRunning && started.elapsed() < 120000)
                p.waitForReadyRead(200);
            const QString first = QString::fromUtf8(p.readLine()).trimmed();
            EXPECT_EQ(first, QStringLiteral("READY")) << "clerk " << c << ": " << first << QString::fromUtf8(p.readAllStandardError());
            if (first != QLatin1String("READY"))
                return {};
        }
        std::printf("%d clerks ready in %lld ms\n", kClerks, started.elapsed());
        for (auto& p : clerks)
            p->write("GO\n");
        QElapsedTimer run;
        run.start();
        auto running = [&] {
            for (auto& p : clerks)
                if (p->state() != QProcess::NotRunning)
                    return true;
            return false;
        };
        while (running() && run.elapsed() < qint64(seconds * 1000) + 60000) {
            locks.sample();
            for (auto& p : clerks)
                p->waitForFinished(1);
            QThread::msleep(20);
        }
        for (int c = 0; c < kClerks; ++c)
            if (clerks[c]->state() != QProcess::NotRunning && !clerks[c]->waitForFinished(1000)) {
                clerks[c]->kill();
                clerks[c]->waitForFinished(2000);
                ADD_FAILURE() << "clerk " << c << "'s program did not end:\n" << QString::fromUtf8(clerks[c]->readAllStandardOutput())
                              << QString::fromUtf8(clerks[c]->readAllStandardError()) << "\nthe server's sessions then:\n" << locks.stalled;
            }
        ran = run.elapsed();

        if (HasFailure())
            return {};
        // What every clerk saw, operation by operation.
        std::vector<Op> ops;
        static const QRegularExpression line(QStringLiteral("^OP (\\w+) (\\d+) (\\d+) (\\w+) ?(.*)$"));
        for (int c = 0; c < kClerks; ++c) {
            const QString out = QString::fromUtf8(clerks[c]->readAllStandardOutput());
            EXPECT_EQ(clerks[c]->exitCode(), 0) << "clerk " << c << ":\n" << out << QString::fromUtf8(clerks[c]->readAllStandardError())
                                                << "\nthe server's sessions when one was held longest:\n" << locks.stalled;
            EXPECT_TRUE(out.contains(QStringLiteral("DONE "))) << "clerk " << c << ":\n" << out;
            for (const QString& l : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const auto m = line.match(l.trimmed());
                if (m.hasMatch())
                    ops.push_back({c, m.captured(1), m.captured(2), m.captured(4), m.captured(5), m.captured(3).toInt()});
            }
        }
        return ops;
    }


    // What the clerks saw, and what the checks afterwards counted.
    struct Run {
        std::map<QString, int> outcomes;              // "kind outcome" -> operations
        std::map<QString, std::set<int>> importedBy;  // number -> clerks whose import was saved
        std::set<QString> closedOk;
        std::map<QString, std::set<int>> sentBy;      // NF-e id -> clerks whose send the manager authorised
        int takenMeanwhile = 0;                       // sends refused as they took an NF-e just taken
        std::map<QString, std::set<int>> paidBy;      // invoice number -> clerks whose payment modality was saved
        std::map<QString, std::set<int>> generatedBy; // invoice number -> clerks whose proposed title was saved
        std::set<QString> generateOff;                // invoice numbers whose "Adiciona" a clerk found off
        std::map<QString, int> atManager;             // access key -> batches that carried it
        int rowsChecked = 0, lost = 0, doubled = 0, sends = 0, leftForResolve = 0, paid = 0, zeroModalities = 0, generated = 0;
    };
    // The tables whose keys the clerks take from sequences: their rows and the sequences' values
    // before the run.
    struct Keyed {
        const char* table;
        const char* key;
        const char* sequence;
        int rowsBefore = 0;
        qint64 valueBefore = 0;
    };

    // Every outcome a clerk saw is one the module answers a clerk with.
    void tally(const std::vector<Op>& ops)
    {
        const QString jaExiste = QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema");
        for (const Op& op : ops) {
            ++run_.outcomes[op.kind + QLatin1Char(' ') + (op.outcome == QLatin1String("ERR") ? QStringLiteral("ORA-%1").arg(op.text.section(QLatin1Char(' '), 0, 0).toInt(), 5, 10, QLatin1Char('0')) : op.outcome)];
            const QString what = QStringLiteral("clerk %1: %2 %3 -> %4 %5").arg(op.clerk).arg(op.kind, op.number, op.outcome, op.text);
            if (op.outcome == QLatin1String("ERR")) {
                // A row another clerk holds, waited for to the installation's bound: ORA-00054; or the
                // server's choice in a deadlock: ORA-00060. Nothing else.
                const int code = op.text.section(QLatin1Char(' '), 0, 0).toInt();
                EXPECT_TRUE(code == 54 || code == 60) << what;
            } else if (op.kind == QLatin1String("send")) {
                // One clerk's send reaches the manager; the others find it sent already.
                if (op.outcome == QLatin1String("OK")) {
                    run_.sentBy[op.number].insert(op.clerk);
                } else {
                    EXPECT_TRUE(op.outcome == QLatin1String("MSG") && op.text.contains(QStringLiteral("Somente é permitido enviar NFe em Digitação!"))) << what;
                    // Past the check of her selection: another clerk took the invoice meanwhile.
                    if (op.text.contains(QStringLiteral("Montando lote de envio NFe")))
                        ++run_.takenMeanwhile;
                }
            } else if (op.kind == QLatin1String("pay")) {
                if (op.outcome == QLatin1String("OK"))
                    run_.paidBy[op.number].insert(op.clerk);
                else
                    // Another clerk paid it first: the title has nothing left to add a modality for
                    // (its "Adiciona" is off), the value saved would pass the title's, or the window
                    // opened after the other's save proposed nothing left to pay.
                    EXPECT_TRUE(op.outcome == QLatin1String("MSG")
                                && (op.text.startsWith(QStringLiteral("modality Adiciona disabled"))
                                    || op.text.contains(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"))
                                    || op.text.contains(QStringLiteral("O valor a pagar deve ser maior que zero!"))))
                        << what;
            } else if (op.kind == QLatin1String("generate")) {
                if (op.outcome == QLatin1String("OK"))
                    run_.generatedBy[op.number].insert(op.clerk);
                // The form showed nothing left to add: checked against the invoice afterwards. An
                // invoice another clerk closed since the list showed it is found closed as the clerk
                // distributes its value: the distribution's form is locked and left unsaved. One
                // another clerk distributed and generated since the form opened has no balance left
                // for the distribution.
                else if (op.outcome == QLatin1String("MSG")
                         && (op.text == QLatin1String("Adiciona disabled")
                             || op.text == QLatin1String("Dados alterados. Deseja gravar o registro? | Adiciona disabled")
                             || op.text == QStringLiteral("Não há mais Saldo a ser Distribuído!!! | Adiciona disabled")))
                    run_.generateOff.insert(op.number);
                else
                    // Another clerk generated first: nothing left to generate, or the module's refusal
                    // of titles past the invoice's value.
                    EXPECT_TRUE(op.outcome == QLatin1String("NONE") || op.outcome == QLatin1String("GONE")
                                || (op.outcome == QLatin1String("MSG")
                                    && op.text.contains(QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!"))))
                        << what;
            } else if (op.outcome == QLatin1String("MSG")) {
                // Only the shared documents meet one: another clerk imported them first.
                EXPECT_TRUE(op.kind == QLatin1String("import") && op.number.toInt() < 71000 && op.text.contains(jaExiste)) << what;
            } else if (op.outcome == QLatin1String("OK")) {
                if (op.kind == QLatin1String("import"))
                    run_.importedBy[op.number].insert(op.clerk);
                else
                    run_.closedOk.insert(op.number);
            } else {
                EXPECT_EQ(op.outcome, QStringLiteral("GONE")) << what;
            }
        }
        EXPECT_GT(run_.outcomes[QStringLiteral("import OK")], 0);

    }

    void checkImports(const QStringList& open)
    {
        // Every document a clerk saved is there once, whole: its four items, its three titles worth
        // its value, closed; none is there twice, and none that no clerk saved.
        for (const auto& [n, key] : keys_) {
            const QString number = QString::number(n);
            const int saved = int(run_.importedBy[number].size());
            const int there = value(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K"), {{QStringLiteral("K"), key}}).toInt();
            ++run_.rowsChecked;
            EXPECT_LE(saved, 1) << "document " << number << " saved by " << saved << " clerks";
            if (there < std::min(saved, 1))
                ++run_.lost;
            if (there > 1 || there > saved)
                ++run_.doubled;
            EXPECT_EQ(there, std::min(saved, 1)) << "document " << number;
            if (there != 1)
                continue;
            const QString whole = value(QStringLiteral(
                "SELECT N.SITUACAO || ' ' || (SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                " || ' ' || (SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                " || ' ' || (SELECT TO_CHAR(SUM(T.VALOR)) FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
                " FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = :K"),
                {{QStringLiteral("K"), key}});
            run_.rowsChecked += 8;
            EXPECT_EQ(whole, QStringLiteral("F 4 3 4860")) << "document " << number;
        }
        // Each invoice a clerk closed is closed; the others are as the demo has them or closed by a
        // clerk whose closing was saved.
        for (const QString& n : open) {
            const QString status = value(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = :N"), {{QStringLiteral("N"), n}});
            ++run_.rowsChecked;
            if (run_.closedOk.count(n))
                EXPECT_NE(status, QStringLiteral("A")) << "invoice " << n;
        }
        // Closings of one invoice at once record each of its divergences once.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM (SELECT D.SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                                       " GROUP BY D.SEQUENCIAL_NOTA_ENTRADA, D.DESCRICAO HAVING COUNT(*) > 1)")),
                  QStringLiteral("0"));
        run_.rowsChecked += value(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA")).toInt();
    }

    void checkSends(const QStringList& outgoing, const korvel::test::FakeManager& manager)
    {
        // Each outgoing NF-e reached the manager in one batch at most, and is there once: authorised
        // with the protocol the manager gave its key where a clerk saw it authorised; in processing,
        // for the resolve, where the manager has it but the clerk's send was refused after it left;
        // as the demo has it where it never left.
        run_.atManager = manager.Enviadas();
        for (const QString& id : outgoing) {
            const Binds b = {{QStringLiteral("ID"), id.toInt()}};
            const QString row = value(QStringLiteral("SELECT COUNT(*) || '|' || MAX(SITUACAO) || '|' || MAX(NVL(NUMERO_PROTOCOLO, '-')) || '|' || MAX(CHAVE_ACESSO)"
                                                     " FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"),
                                      b);
            run_.rowsChecked += 1;
            const QString key = row.section(QLatin1Char('|'), 3, 3);
            const auto m = run_.atManager.find(key);
            const int batches = m == run_.atManager.end() ? 0 : m->second;
            const int authorisedFor = int(run_.sentBy[id].size());
            run_.sends += authorisedFor;
            if (batches > 1 || authorisedFor > 1)
                ++run_.doubled;
            EXPECT_LE(authorisedFor, 1) << "NF-e " << id << " authorised for " << authorisedFor << " clerks";
            EXPECT_LE(batches, 1) << "NF-e " << id << " sent to the manager in " << batches << " batches";
            if (authorisedFor == 0) {
                if (batches == 1 && row.startsWith(QStringLiteral("1|P|")))
                    ++run_.leftForResolve;
                else
                    EXPECT_TRUE(row.startsWith(QStringLiteral("1|D|")) && batches == 0) << "NF-e " << id << ": " << row << ", " << batches << " batches";
                continue;
            }
            const QString protocol = QStringLiteral("15226%1").arg(key.mid(25, 9).toLongLong(), 10, 10, QLatin1Char('0'));
            if (row != QStringLiteral("1|A|%1|%2").arg(protocol, key))
                ++run_.lost;
            EXPECT_EQ(row, QStringLiteral("1|A|%1|%2").arg(protocol, key)) << "NF-e " << id;
            EXPECT_EQ(batches, 1) << "NF-e " << id << " authorised without reaching the manager";
        }
        EXPECT_GT(run_.sends, 0);
    }

    // Each invoice's generated titles are there once: their sum never past the invoice's value,
    // each title number once, and a title for every invoice a clerk's generation saved.
    void checkGenerations(const QStringList& toGenerate)
    {
        for (const QString& n : toGenerate) {
            const QString row = value(QStringLiteral("SELECT COUNT(T.SEQUENCIAL_TITULO_PAGAR) || '|' || COUNT(DISTINCT T.NUMERO_TITULO)"
                                                     " || '|' || TO_CHAR(NVL(SUM(T.VALOR), 0)) || '|' || TO_CHAR(MAX(N.VALOR_TOTAL)) || '|' || MAX(N.SITUACAO)"
                                                     " FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIN.TITULO_PAGAR T"
                                                     " WHERE N.CODIGO_EMPRESA = 1 AND N.NOTA_ENTRADA = :N AND T.SEQUENCIAL_NOTA_ENTRADA (+) = N.SEQUENCIAL_NOTA_ENTRADA"),
                                      {{QStringLiteral("N"), n}});
            const int titles = row.section(QLatin1Char('|'), 0, 0).toInt();
            const int numbers = row.section(QLatin1Char('|'), 1, 1).toInt();
            const double sum = row.section(QLatin1Char('|'), 2, 2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            const double total = row.section(QLatin1Char('|'), 3, 3).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            std::printf("generated on %s: %s\n", qPrintable(n), qPrintable(row));
            run_.rowsChecked += titles;
            EXPECT_LE(sum, total + 0.005) << n << ": titles of " << sum << " on an invoice of " << total;
            EXPECT_EQ(numbers, titles) << n;
            if (sum > total + 0.005 || numbers != titles)
                ++run_.doubled;
            // "Adiciona" is off on a closed invoice, or on one whose titles take its whole value.
            if (run_.generateOff.count(n))
                EXPECT_TRUE(row.section(QLatin1Char('|'), 4, 4) == QLatin1String("F") || (titles >= 1 && sum >= total - 0.005))
                    << n << ": a clerk found its Adiciona off: " << row;
            if (run_.generatedBy.count(n)) {
                EXPECT_GE(titles, 1) << n;
                run_.generated += titles;
                if (titles < 1)
                    ++run_.lost;
            }
        }
    }

    void checkPays(const QStringList& toPay)
    {
        // Each title is paid once: one modality worth the title's value where a clerk saw hers saved,
        // never more than the value in all; a title nobody paid has none. A clerk whose modality
        // window opened just after another's save of the same title is refused a modality of nothing.
        for (const QString& n : toPay) {
            const QString row = value(QStringLiteral("SELECT COUNT(CASE WHEN M.VALOR > 0 THEN 1 END) || '|' || COUNT(CASE WHEN M.VALOR = 0 THEN 1 END)"
                                                     " || '|' || TO_CHAR(NVL(SUM(M.VALOR), 0)) || '|' || TO_CHAR(MAX(T.VALOR))"
                                                     " FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIN.TITULO_PAGAR_MODALIDADE M"
                                                     " WHERE N.CODIGO_EMPRESA = 1 AND N.NOTA_ENTRADA = :N AND T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                                                     " AND M.SEQUENCIAL_TITULO_PAGAR (+) = T.SEQUENCIAL_TITULO_PAGAR"),
                                      {{QStringLiteral("N"), n}});
            const int positive = row.section(QLatin1Char('|'), 0, 0).toInt();
            const double sum = row.section(QLatin1Char('|'), 2, 2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            const double worth = row.section(QLatin1Char('|'), 3, 3).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            run_.zeroModalities += row.section(QLatin1Char('|'), 1, 1).toInt();
            EXPECT_EQ(row.section(QLatin1Char('|'), 1, 1), QStringLiteral("0")) << "the title of invoice " << n << " has modalities of nothing: " << row;
            run_.rowsChecked += 1 + positive + row.section(QLatin1Char('|'), 1, 1).toInt();
            const bool someonePaid = !run_.paidBy[n].empty();
            run_.paid += positive > 0;
            if (someonePaid && positive == 0)
                ++run_.lost;
            if (positive > 1 || sum > worth + 0.005)
                ++run_.doubled;
            EXPECT_LE(positive, 1) << "the title of invoice " << n << " paid by several modalities: " << row;
            EXPECT_LE(sum, worth + 0.005) << "the title of invoice " << n << " paid past its value: " << row;
            if (someonePaid)
                EXPECT_NEAR(sum, worth, 0.005) << "invoice " << n << ": " << row;
            if (positive == 1)
                EXPECT_NEAR(sum, worth, 0.005) << "invoice " << n << ": " << row;
        }
    }

    void checkKeys(std::vector<Keyed>& keyed)
    {
        // Nothing half written: no item or title of an invoice that is not there. Every key of the
        // invoices and titles the clerks made came from its sequence during the run, once.
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N"
                                       " WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA)")),
                  QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL AND NOT EXISTS"
                                       " (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA)")),
                  QStringLiteral("0"));
        for (Keyed& k : keyed) {
            const qint64 next = value(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(QLatin1String(k.sequence))).toLongLong();
            const QString after = value(QStringLiteral("SELECT COUNT(*) || ' ' || COUNT(DISTINCT %1) FROM %2").arg(QLatin1String(k.key), QLatin1String(k.table)));
            const int made = after.section(QLatin1Char(' '), 0, 0).toInt() - k.rowsBefore;
            const int fromSequence = value(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2 WHERE %1 > :ANTES AND %1 < :DEPOIS").arg(QLatin1String(k.key), QLatin1String(k.table)),
                                           {{QStringLiteral("ANTES"), k.valueBefore}, {QStringLiteral("DEPOIS"), next}})
                                         .toInt();
            EXPECT_EQ(after.section(QLatin1Char(' '), 0, 0), after.section(QLatin1Char(' '), 1, 1)) << k.table << ": a key twice";
            EXPECT_EQ(fromSequence, made) << k.table << ": rows made during the run whose key is not a value its sequence gave then";
            run_.rowsChecked += made;
        }
    }

    std::unique_ptr<korvel::test::ServerDatabase> server_;
    std::shared_ptr<oracle::Database> db_;
    std::unique_ptr<oracle::Session> s_;
    std::map<int, QString> keys_;
    Run run_;
};

TEST_F(ServerLoad, TwentyClerksImportAndCloseAtOnceAndNothingIsLostOrDoubled)
{
    const double seconds = qEnvironmentVariableIsSet("KORVEL_LOAD_SECONDS") ? qEnvironmentVariable("KORVEL_LOAD_SECONDS").toDouble() : 4.0;
    // Each clerk's own documents, and the shared ones that several clerks import at the same time.
    std::vector<int> numbers;
    for (int k = 0; k < kSharedDocuments; ++k)
        numbers.push_back(70000 + k);
    for (int c = 0; c < kClerks; ++c)
        for (int k = 0; k < ownDocuments(seconds); ++k)
            numbers.push_back(71000 + c * 100 + k);
    collect(numbers);
    ASSERT_FALSE(HasFatalFailure());
    // The open invoices of company 1 the list shows: every clerk closes them, each in its own order.
    QStringList open;
    {
        auto st = s_->prepare(QStringLiteral("SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND SITUACAO = 'A'"
                                             " AND DATA_ENTRADA >= TRUNC(SYSDATE) - 60 ORDER BY NOTA_ENTRADA"));
        st->execute();
        while (st->next())
            open << st->value(0).AsString();
    }
    ASSERT_GE(open.size(), 2);
    // The demo's outgoing NF-e 2101 to 2103 of company 1 in typing, which every clerk sends, each
    // in its own order (2104 pays with a means the manager's environment does not take yet), and
    // the fake manager on this machine as company 1's manager.
    const QStringList outgoing{QStringLiteral("9801"), QStringLiteral("9802"), QStringLiteral("9803")};
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9801, 9802, 9803) AND SITUACAO = 'D'"
                                   " AND CODIGO_EMPRESA = 1")),
              QStringLiteral("3"));
    korvel::test::FakeService fake;
    korvel::test::FakeManager manager;
    manager.base = fake.BaseUrl();
    fake.SetResponder([&manager](const korvel::test::RecordedRequest& r) { return manager.responde(r); });
    s_->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(fake.Port())}});
    // The divergent invoice 7731 and the warned one 10937 of company 1, which no clerk closes, with
    // a title of its whole value each, which every clerk pays (a payment modality), each in its own
    // order.
    const QStringList toPay{QStringLiteral("7731"), QStringLiteral("10937")};
    for (const QString& n : toPay)
        ASSERT_EQ(s_->execute(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                                             " NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, VALOR, SITUACAO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, CODIGO_EMPRESA_LOCAL,"
                                             " SITUACAO_APROVACAO, ORIGEM, USUARIO_CRIACAO)"
                                             " SELECT KORVEL_FIN.SQ_TITULO_PAGAR.NEXTVAL, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA || '/1',"
                                             " TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, VALOR_TOTAL, VALOR_TOTAL, 'A', 3, 1, CODIGO_EMPRESA, 'A', 'M', 'ANA.SOUZA'"
                                             " FROM KORVEL_MAT.NOTA_ENTRADA"
                                             " WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = :N AND SITUACAO <> 'F'"),
                              {{QStringLiteral("N"), n}}),
                  1)
            << n;
    s_->commit();

    // The keyed tables' rows and sequences before the run.
    std::vector<Keyed> keyed = {{"KORVEL_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "KORVEL_MAT.SQ_NOTA_ENTRADA"},
                     {"KORVEL_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA", "KORVEL_MAT.SQ_ITEM_ENTRADA"},
                     {"KORVEL_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "KORVEL_FIN.SQ_TITULO_PAGAR"}};
    for (Keyed& k : keyed) {
        k.rowsBefore = value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(k.table))).toInt();
        k.valueBefore = value(QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(QLatin1String(k.sequence))).toLongLong();
    }
    s_->commit();

    LockWatch locks(server_->uri(), dbName());
    qint64 ran = 0;
    // Up to two open invoices of a supplier, whose payable titles every clerk also generates, each
    // in its own order, while others close them.
    QStringList toGenerate;
    {
        auto st = s_->prepare(QStringLiteral("SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND SITUACAO = 'A'"
                                             " AND DATA_ENTRADA >= TRUNC(SYSDATE) - 60 AND NVL(CODIGO_FORNECEDOR, 0) <> 0 ORDER BY NOTA_ENTRADA"));
        st->execute();
        while (st->next() && toGenerate.size() < 2)
            toGenerate << st->value(0).AsString();
    }
    ASSERT_FALSE(toGenerate.isEmpty());
    const std::vector<Op> ops = runClerks(seconds, open, outgoing, toPay, toGenerate, locks, ran);
    ASSERT_FALSE(HasFailure());

    tally(ops);
    checkImports(open);
    checkSends(outgoing, manager);
    checkPays(toPay);
    checkGenerations(toGenerate);
    checkKeys(keyed);
    s_->rollback();

    QStringList figures;
    for (const auto& [kind, n] : run_.outcomes)
        figures << QStringLiteral("%1 %2").arg(kind).arg(n);
    std::map<QString, int> slowest;
    for (const Op& op : ops)
        slowest[op.kind] = std::max(slowest[op.kind], op.ms);
    QStringList slow;
    for (const auto& [kind, ms] : slowest)
        slow << QStringLiteral("%1 %2 ms").arg(kind).arg(ms);
    std::printf("%d clerks, %.1f s each (%lld ms in all), %d operations: %s; slowest: %s; lock waits seen in %d of %d samples (%d sessions waiting in all, at most %d at once),"
                " the longest statement or open transaction %lld ms; %d outgoing NF-e sent to the manager and authorised, %d documents it received, %d left in processing for the resolve, %d sends refused as another clerk had just taken the NF-e, %d titles paid, %d modalities of nothing, %d titles generated on %d invoices; %d rows checked, %d lost, %d doubled\n",
                kClerks, seconds, ran, int(ops.size()), figures.join(QStringLiteral(", ")).toUtf8().constData(), slow.join(QStringLiteral(", ")).toUtf8().constData(),
                locks.samplesWaiting, locks.samples, locks.waiting, locks.most, locks.longest, run_.sends, int(run_.atManager.size()), run_.leftForResolve, run_.takenMeanwhile, run_.paid, run_.zeroModalities, run_.generated, int(run_.generatedBy.size()), run_.rowsChecked, run_.lost, run_.doubled);
    if (!locks.stalled.isEmpty())
        std::printf("the server's sessions when one was held past %lld ms:\n%s\n", LockWatch::kStallMs, locks.stalled.toUtf8().constData());
}

} // namespace

namespace {

// A clerk's program killed in the middle of an import's save: its statement waits on a table
// another session holds, after the save has written its first rows. The server ends the dead
// program's transaction: none of what the save wrote is left.
TEST_F(ServerLoad, AClerkKilledInTheMiddleOfASaveLeavesNothingHalfWritten)
{
    collect({77001});
    ASSERT_FALSE(HasFatalFailure());
    const QString key = keys_[77001];
    const char* const counted[] = {"KORVEL_MAT.NOTA_ENTRADA", "KORVEL_MAT.ITEM_ENTRADA", "KORVEL_FIN.TITULO_PAGAR", "KORVEL_MAT.TRIBUTACAO_ENTRADA"};
    QStringList before;
    for (const char* t : counted)
        before << value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
    s_->commit();

    // Another session holds the invoices' items: a save that writes them waits.
    PGconn* holder = PQconnectdb(server_->uri().toUtf8().constData());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "BEGIN"));
    PGresult* locked = PQexec(holder, "LOCK TABLE \"KORVEL_MAT\".\"ITEM_ENTRADA\" IN EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQresultErrorMessage(locked);
    PQclear(locked);

    QProcess clerk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), korvel::test::freshTempDir(QStringLiteral("load_clerk_killed")));
    // Waits are long enough here for the save to be caught waiting.
    env.insert(QStringLiteral("KORVEL_LOCK_TIMEOUT_MS"), QStringLiteral("30000"));
    clerk.setProcessEnvironment(env);
    clerk.start(QStringLiteral(KORVEL_LOAD_CLERK), {QStringLiteral("--db"), server_->uri(), QStringLiteral("--seconds"), QStringLiteral("20"),
                                                    QStringLiteral("--import"), QStringLiteral("77001")});
    QElapsedTimer t;
    t.start();
    while (!clerk.canReadLine() && clerk.state() != QProcess::NotRunning && t.elapsed() < 60000)
        clerk.waitForReadyRead(200);
    ASSERT_EQ(QString::fromUtf8(clerk.readLine()).trimmed(), QStringLiteral("READY")) << QString::fromUtf8(clerk.readAllStandardError());
    clerk.write("GO\n");
    clerk.waitForBytesWritten(2000);

    // The clerk's session waiting on the lock, its transaction having written already; watched from
    // a connection outside any transaction (the server's activity view is read once per transaction).
    PGconn* watch = PQconnectdb(server_->uri().toUtf8().constData());
    ASSERT_EQ(PQstatus(watch), CONNECTION_OK);
    const QByteArray name = dbName().toUtf8();
    const char* v[] = {name.constData()};
    QString pid, waiting;
    t.restart();
    while (pid.isEmpty() && t.elapsed() < 20000 && clerk.state() != QProcess::NotRunning) {
        PGresult* r = PQexecParams(watch,
                                   "SELECT pid, left(regexp_replace(query, '\\s+', ' ', 'g'), 120) FROM pg_stat_activity WHERE datname = $1"
                                   " AND wait_event_type = 'Lock' AND backend_xid IS NOT NULL AND pid <> pg_backend_pid()",
                                   1, nullptr, v, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
            pid = QString::fromUtf8(PQgetvalue(r, 0, 0));
            waiting = QString::fromUtf8(PQgetvalue(r, 0, 1));
        }
        PQclear(r);
        if (pid.isEmpty())
            QThread::msleep(20);
    }
    if (pid.isEmpty()) {
        LockWatch sessions(server_->uri(), dbName());
        sessions.sample();
        clerk.kill();
        clerk.waitForFinished(5000);
        PQfinish(holder);
        PQfinish(watch);
        FAIL() << "the save never waited with rows written: " << QString::fromUtf8(clerk.readAllStandardOutput()) << "\nthe server's sessions:\n" << sessions.now;
    }
    std::printf("killed while its session %s waited, rows written, on: %s\n", qPrintable(pid), qPrintable(waiting));
    clerk.kill();
    ASSERT_TRUE(clerk.waitForFinished(5000));

    // The lock given back, the dead program's session ends and its transaction with it.
    PQclear(PQexec(holder, "ROLLBACK"));
    const QByteArray p = pid.toUtf8();
    const char* pv[] = {p.constData()};
    bool gone = false;
    t.restart();
    while (!gone && t.elapsed() < 10000) {
        PGresult* r = PQexecParams(watch, "SELECT 1 FROM pg_stat_activity WHERE pid = $1::int", 1, nullptr, pv, nullptr, nullptr, 0);
        gone = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 0;
        PQclear(r);
        if (!gone)
            QThread::msleep(20);
    }
    PQfinish(holder);
    PQfinish(watch);
    EXPECT_TRUE(gone) << "the killed program's session " << pid << " is still there";

    QStringList after;
    for (const char* t : counted)
        after << value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
    EXPECT_EQ(after, before) << "rows of the killed save were left";
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K"), {{QStringLiteral("K"), key}}), QStringLiteral("0"));
    s_->rollback();
}

} // namespace
