// A clerk's day in the manager: two workstations sending the same document on a plant's server,
// and an outgoing NF-e sent, printed, exported and cancelled.
#include "clerk_day.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QTextEdit>
#include <QUrl>
#include <libpq-fe.h>
#include <atomic>
#include <thread>

namespace clerk_day {

// Two workstations send the same outgoing document at once, on a plant's server (the NF-e 2101,
// the CT-e 3601, the MDF-e 701): the other one takes it into processing after her window checked
// the selection (while her send asks the manager for its numbering), and her "Envia" goes on with
// the document her window still shows in typing. Hers sends nothing of it and says why: the
// document is no longer in typing (the other's send committed before her change, or while her
// change waited for the row), or ORA-00054 when the other holds the row past the installation's
// bound. The document is left as the other workstation left it.
struct OutroEnvio {
    const char* nome;
    int seguraMs;        // how long the other holds the row before it ends (0: committed at once)
    bool confirma;       // it commits (the document in processing) or rolls back
    bool tomado;         // her window tells her the document is no longer in typing (else ORA-00054)
    bool emProcessamento;  // the other's state afterwards (else as before)
};

struct DocumentoEnviado {
    const char* abridor;   // the enterprise system's menu entry
    int id;
    const char* tipo;      // the manager's path for the kind
    const char* tomaNoOutro;  // the other workstation's send of it, as its statement reaches the server
    const char* estado;    // state|user of the transmission
    const char* volta;     // the document as it was, :U the user before
    const char* aviso;     // her window's warning when it was taken
    bool postaLoteVazio;   // the kind's batch is posted even with nothing in it
};

void executaNoOutro(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const ExecStatusType st = PQresultStatus(r);
    EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(c);
    PQclear(r);
}

TEST_F(ClerkDay, TwoWorkstationsSendingTheSameDocumentSendItOnce)
{
    if (!server)
        GTEST_SKIP() << "the file serves one program: there is no other workstation";
    oracle::Session* s = module->Session();
    const DocumentoEnviado documentos[] = {
        {"nfe", 9801, "nfe",
         "UPDATE \"KORVEL_NFE\".\"NOTA_FISCAL\" SET \"SITUACAO\" = 'P', \"USUARIO_TRANSMISSAO\" = 'CARLOS.LIMA' WHERE \"ID_NOTA_FISCAL\" = 9801",
         "SELECT situacao || '|' || usuario_transmissao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9801",
         "UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'D', usuario_transmissao = :U WHERE id_nota_fiscal = 9801",
         "Atenção! Somente é permitido enviar NFe em Digitação!", false},
        {"cte", 9601, "cte",
         "UPDATE \"KORVEL_FIS\".\"CTE\" SET \"SITUACAO\" = 'P', \"USUARIO_TRANSMISSAO\" = 'CARLOS.LIMA' WHERE \"ID_CTE\" = 9601",
         "SELECT situacao || '|' || usuario_transmissao || '|' || forma_emissao FROM KORVEL_FIS.cte WHERE id_cte = 9601",
         "UPDATE KORVEL_FIS.cte SET situacao = 'D', usuario_transmissao = :U WHERE id_cte = 9601",
         "Atenção! Somente é permitido enviar CTe fechado e em Digitação!", true},
        {"mdfe", 9701, "mdfe",
         "UPDATE \"KORVEL_FIS\".\"MDFE\" SET \"SITUACAO_MDFE\" = 'P', \"USUARIO_TRANSMISSAO\" = 'CARLOS.LIMA' WHERE \"ID_MDFE\" = 9701",
         "SELECT situacao_mdfe || '|' || usuario_transmissao || '|' || forma_emissao FROM KORVEL_FIS.mdfe WHERE id_mdfe = 9701",
         "UPDATE KORVEL_FIS.mdfe SET situacao_mdfe = 'D', usuario_transmissao = :U WHERE id_mdfe = 9701",
         "Atenção! Somente é permitido enviar MDFe em Digitação!", false},
    };
    const OutroEnvio casos[] = {
        {"committed_before_her_change", 0, true, true, true},
        {"committed_while_her_change_waits", 200, true, true, true},
        {"held_past_the_lock_bound", 700, false, false, false},
    };
    // Her waits for a row another holds are bounded by the installation's setting: short here.
    s->database().setLockTimeoutMs(400);
    for (const DocumentoEnviado& d : documentos) {
        const QString antes = s->selectValue(QString::fromUtf8(d.estado)).AsString();
        ASSERT_TRUE(antes.startsWith(QStringLiteral("D|"))) << d.abridor << ": " << antes.toStdString();
        for (const OutroEnvio& c : casos) {
            SCOPED_TRACE(std::string(d.abridor) + " " + c.nome);
            PGconn* outro = PQconnectdb(server->uri().toUtf8().constData());
            ASSERT_EQ(PQstatus(outro), CONNECTION_OK) << PQerrorMessage(outro);
            korvel::test::FakeService fake;
            korvel::test::FakeManager m;
            m.base = fake.BaseUrl();
            std::atomic<bool> armado{false};
            std::thread segura;
            const QString modo = QStringLiteral("/ManagerAPIWeb/%1/modo").arg(QLatin1String(d.tipo));
            fake.SetResponder([&](const korvel::test::RecordedRequest& r) -> std::optional<korvel::test::CannedReply> {
                // The other workstation's send, at the moment hers asks for the manager's numbering.
                if (r.path == modo && r.target.contains(QLatin1String("GetConfig")) && armado.exchange(false)) {
                    executaNoOutro(outro, "BEGIN");
                    executaNoOutro(outro, d.tomaNoOutro);
                    if (c.seguraMs == 0)
                        executaNoOutro(outro, "COMMIT");
                    else
                        segura = std::thread([&outro, &c] {
                            std::this_thread::sleep_for(std::chrono::milliseconds(c.seguraMs));
                            executaNoOutro(outro, c.confirma ? "COMMIT" : "ROLLBACK");
                        });
                }
                // The manager answers the certificate and the mode of every kind as it does the NF-e's.
                if (r.path == modo)
                    return korvel::test::CannedReply{200, r.target.contains(QLatin1String("VENCIMENTO"), Qt::CaseInsensitive)
                                                              ? QByteArray("28/12/2030 10:00:00")
                                                              : QByteArray("[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n"),
                                                      "text/plain"};
                return m.responde(r);
            });
            s->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(fake.Port())}});
            s->commit();

            QStringList vistos;
            QTimer atende;
            atende.setInterval(20);
            QObject::connect(&atende, &QTimer::timeout, [&vistos] {
                if (auto* box = qobject_cast<QMessageBox*>(korvel::test::modalWindow())) {
                    vistos << box->text();
                    simOuOk(box);
                }
            });
            atende.start();
            korvel::test::whenModal([&](QWidget* g) {
                armado = true;
                clica(g->findChild<QWidget*>(QStringLiteral("btnEnvia")));
                if (auto* r = g->findChild<QTextEdit*>(QStringLiteral("RichProgresso")))
                    vistos << r->toPlainText();
                if (c.seguraMs > 0 && d.id == 9801)
                    shots->Take(g, QStringLiteral("gerenciador-envio-concorrente"));
                sai(g);
            }, 3000);
            const host::Opener* opener = host::FindOpener(QString::fromLatin1(d.abridor));
            ASSERT_NE(opener, nullptr);
            QString message;
            EXPECT_TRUE(host::Open(module->module.library, module->handle, *opener, 1, {double(d.id)}, message)) << message.toStdString();
            atende.stop();
            if (segura.joinable())
                segura.join();
            PQfinish(outro);

            EXPECT_FALSE(armado) << "her send never asked the manager for its numbering";
            EXPECT_TRUE(vistos.join('\n').contains(c.tomado ? QString::fromUtf8(d.aviso) : QStringLiteral("ORA-00054"))) << vistos.join('|').toStdString();
            // Nothing of hers reached the manager: no batch, or (CT-e) only the batch's header.
            for (const auto& r : fake.Requests())
                if (r.path == QStringLiteral("/ManagerAPIWeb/%1/envia").arg(QLatin1String(d.tipo))) {
                    QByteArray corpo = r.body;
                    corpo.replace('+', ' ');
                    EXPECT_TRUE(d.postaLoteVazio && QUrl::fromPercentEncoding(corpo).trimmed().endsWith(QLatin1String("Formato=tx2")))
                        << "her batch carried her document: " << QUrl::fromPercentEncoding(corpo).toStdString();
                }
            EXPECT_TRUE(m.Enviadas().empty());
            const QString depois = s->selectValue(QString::fromUtf8(d.estado)).AsString();
            // The other's send owns it: the state and user it wrote, her emission mode not written over it.
            const QString modoAntes = antes.count(QLatin1Char('|')) > 1 ? QLatin1Char('|') + antes.section(QLatin1Char('|'), 2) : QString();
            EXPECT_EQ(depois, c.emProcessamento ? QStringLiteral("P|CARLOS.LIMA") + modoAntes : antes);
            s->execute(QString::fromUtf8(d.volta), {{QStringLiteral("U"), antes.section(QLatin1Char('|'), 1, 1)}});
            s->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
            s->commit();
        }
    }
    s->database().setLockTimeoutMs(qEnvironmentVariableIsSet("KORVEL_LOCK_TIMEOUT_MS") ? qEnvironmentVariableIntValue("KORVEL_LOCK_TIMEOUT_MS") : 5000);
}

// A one-page PDF as the manager renders a DANFE.
QByteArray danfeDoManager(const QString& chave)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&b);
        w.setTitle(QStringLiteral("DANFE ") + chave);
        QPainter p(&w);
        p.drawText(200, 400, QStringLiteral("DANFE ") + chave);
    }
    return b.data();
}

// The clerk's day in the manager, on the outgoing NF-e 2101 the demo holds in typing: opened as
// the enterprise system's menu opens it (the manager on its NF-e view), "Envia" sends it and it
// comes back authorised with its XML; "Imprime" has the manager render its DANFE, which reaches
// the printer; "Exporta XML" saves the authorised XML in the folder she picks; "Cancela", with
// her justification, cancels it at the manager and in the database. Each step is checked in the
// database (and the files) after it.
TEST_F(ClerkDay, AnOutgoingNFeIsSentPrintedExportedAndCancelledInTheManager)
{
    oracle::Session* s = module->Session();
    const QString chave = s->selectValue(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9801")).AsString();
    ASSERT_EQ(chave.size(), 44);
    ASSERT_EQ(s->selectValue(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9801")).AsString(), QStringLiteral("D"));

    // The printer: a stand-in lp on the PATH that keeps each file it is given.
    const QString spool = QDir(*home).filePath(QStringLiteral("spool_gerenciador"));
    QDir().mkpath(spool);
    {
        QFile lp(QDir(spool).filePath(QStringLiteral("lp")));
        ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
        lp.write(QStringLiteral("#!/bin/sh\nd='%1'\nfor a; do f=\"$a\"; done\necho \"$*\" >> \"$d/lp.log\"\ncp \"$f\" \"$d/job.pdf\"\n").arg(spool).toUtf8());
        lp.close();
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    korvel::test::ScopedEnv path("PATH", (spool + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit().constData());
    korvel::test::ScopedEnv espera("KORVEL_EDOC_TIMEOUT_MS", "1500");
    const QString pasta = QDir(*home).filePath(QStringLiteral("xml_exportados"));
    QDir().mkpath(pasta);

    korvel::test::FakeService fake;
    korvel::test::FakeManager m;
    m.base = fake.BaseUrl();
    m.chave = chave;
    m.pdf = danfeDoManager(chave);
    m.xml = "<nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave.toUtf8() + "\"/></NFe><protNFe/></nfeProc>";
    fake.SetResponder([&m](const korvel::test::RecordedRequest& r) { return m.responde(r); });
    s->execute(korvel::test::FakeManager::ParametrosEmpresa(), {{QStringLiteral("PORTA"), QString::number(fake.Port())}});
    // The company prints its documents through the PDFs the manager renders.
    s->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1"));
    s->commit();

    // What the clerk answers: the questions of the steps yes, the messages OK, the folder typed
    // into the folder dialog, the justification typed into the cancellation dialog.
    QStringList vistos;
    QList<QPointer<QWidget>> tratadas;
    QTimer atende;
    atende.setInterval(20);
    QObject::connect(&atende, &QTimer::timeout, [&] {
        QWidget* w = korvel::test::modalWindow();
        if (!w || w->objectName() == QLatin1String("F_eDoc") || tratadas.contains(QPointer<QWidget>(w)))
            return;
        tratadas << w;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            vistos << box->text();
            for (const char* b : {"Sim", "OK", "Ok"})
                for (QAbstractButton* botao : box->buttons())
                    if (botao->text().remove('&') == QString::fromUtf8(b)) {
                        QTest::mouseClick(botao, Qt::LeftButton);
                        return;
                    }
            box->reject();
            return;
        }
        if (auto* d = qobject_cast<QFileDialog*>(w)) {
            vistos << QStringLiteral("pasta");
            // The dialog shown in the folder she keeps the XMLs in, chosen with its button.
            d->setDirectory(pasta);
            korvel::test::pumpEvents(20);
            auto* caixa = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(caixa, nullptr);
            QPushButton* escolhe = caixa->button(QDialogButtonBox::Open);
            if (!escolhe && !caixa->buttons().isEmpty())
                escolhe = qobject_cast<QPushButton*>(caixa->buttons().first());
            ASSERT_NE(escolhe, nullptr);
            QTest::mouseClick(escolhe, Qt::LeftButton);
            return;
        }
        if (w->objectName() == QLatin1String("F_eDocCancelamento")) {
            vistos << w->objectName();
            shots->Take(w, QStringLiteral("gerenciador-cancelamento"));
            auto* memo = w->findChild<QWidget*>(QStringLiteral("MemoJustificativaCancelamento"));
            ASSERT_NE(memo, nullptr);
            memo->setFocus();
            QTest::keyClicks(memo, QStringLiteral("Pedido cancelado pelo cliente antes da entrega"));
            if (auto* r = w->findChild<QAbstractButton*>(QStringLiteral("rdbDesistenciaVenda")); r && r->isVisible())
                QTest::mouseClick(r, Qt::LeftButton);
            QWidget* ok = w->findChild<QWidget*>(QStringLiteral("B_Sair"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            return;
        }
        vistos << w->objectName();
        w->close();
    });
    atende.start();

    auto linha = [s] {
        return s->selectValue(QStringLiteral("SELECT situacao || '|' || NVL(numero_protocolo, '-') || '|' || NVL(numero_protocolo_cancelamento, '-')"
                                             " || '|' || CASE WHEN arquivo_nfe IS NULL THEN 'sem xml' ELSE 'xml' END"
                                             " || '|' || CASE WHEN xml_cancelamento IS NULL THEN 'sem cancelamento' ELSE 'cancelamento' END"
                                             "  FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9801"))
            .AsString();
    };
    QStringList passos;
    bool aberto = false;
    korvel::test::whenModal([&](QWidget* g) {
        aberto = true;
        auto botao = [g](const char* nome) { return g->findChild<QWidget*>(QString::fromLatin1(nome)); };
        auto progresso = [g] {
            auto* r = g->findChild<QTextEdit*>(QStringLiteral("RichProgresso"));
            return r ? r->toPlainText() : QString();
        };
        shots->Take(g, QStringLiteral("gerenciador-digitacao"));
        // Envia: the batch goes out, the manager authorises it, its XML is kept.
        clica(botao("btnEnvia"));
        passos << QStringLiteral("envia: ") + linha();
        EXPECT_TRUE(progresso().contains(QStringLiteral("NFe: 2101 : Autorizado o uso da NF-e"))) << progresso().toStdString();
        EXPECT_EQ(s->selectValue(QStringLiteral("SELECT arquivo_nfe FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9801")).AsString(),
                  QString::fromUtf8(m.xml));
        shots->Take(g, QStringLiteral("gerenciador-autorizada"));
        // Imprime: the DANFE the manager renders reaches the printer whole.
        clica(botao("btnImprime"));
        QFile impresso(QDir(spool).filePath(QStringLiteral("job.pdf")));
        EXPECT_TRUE(impresso.open(QIODevice::ReadOnly)) << "nothing reached the printer";
        const QByteArray pagina = impresso.readAll();
        EXPECT_TRUE(pagina.startsWith("%PDF")) << pagina.left(20).toStdString();
        EXPECT_TRUE(pagina.contains("/Type /Page") || pagina.contains("/Type/Page"));
        passos << QStringLiteral("imprime: ") + linha();
        // Exporta XML: the authorised XML in the folder she picked, named by its key.
        clica(botao("btnExporta"));
        QFile exportado(QDir(pasta).filePath(chave + QStringLiteral(".xml")));
        EXPECT_TRUE(exportado.open(QIODevice::ReadOnly)) << progresso().toStdString();
        EXPECT_EQ(exportado.readAll().trimmed(), m.xml);
        EXPECT_TRUE(progresso().contains(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta)) << progresso().toStdString();
        passos << QStringLiteral("exporta: ") + linha();
        // Cancela: her justification, the manager's cancellation, the database's.
        clica(botao("btnCancela"));
        passos << QStringLiteral("cancela: ") + linha();
        shots->Take(g, QStringLiteral("gerenciador-cancelada"));
        sai(g);
    }, 3000);
    const host::Opener* opener = host::FindOpener(QStringLiteral("nfe"));
    ASSERT_NE(opener, nullptr);
    QString message;
    EXPECT_TRUE(host::Open(module->module.library, module->handle, *opener, 1, {9801}, message)) << message.toStdString();
    atende.stop();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(passos, QStringList({QStringLiteral("envia: A|152260000002101|-|xml|sem cancelamento"),
                                   QStringLiteral("imprime: A|152260000002101|-|xml|sem cancelamento"),
                                   QStringLiteral("exporta: A|152260000002101|-|xml|sem cancelamento"),
                                   QStringLiteral("cancela: C|152260000002101|152260000002199|xml|cancelamento")}))
        << vistos.join('|').toStdString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("Documentos impressos na impressora padrão!"))) << vistos.join('|').toStdString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("F_eDocCancelamento"))) << vistos.join('|').toStdString();
    // What went over the wire, in the order the clerk's steps asked for it.
    QStringList caminhos;
    for (const auto& r : fake.Requests())
        if (caminhos.isEmpty() || caminhos.last() != r.path)
            caminhos << r.path;
    for (const char* c : {"/ManagerAPIWeb/nfe/envia", "/ManagerAPIWeb/nfe/imprime", "/ManagerAPIWeb/nfe/xml", "/ManagerAPIWeb/nfe/cancela"})
        EXPECT_TRUE(caminhos.contains(QString::fromLatin1(c))) << c << " " << caminhos.join(' ').toStdString();
    s->execute(QStringLiteral("DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    s->execute(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = NULL WHERE CODIGO_EMPRESA = 1"));
    s->commit();
}

} // namespace clerk_day
