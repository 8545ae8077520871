#pragma once
// The fixture of the base forms' stories: the module attached to a fresh database with three
// suppliers, the error texts the exception window would show, and a clerk's small gestures.
#include "module_fixture.h"
#include "ui_test_support.h"
#include "test_support.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <QDir>

namespace korvel::test {

class BasesFixture : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        ui::ApplyDesktopLook();
        ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        // Attaching installs the exception window as the handler; the test reads the texts itself.
        Attach();
        ui::SetApplicationExceptionHandler([this](QObject*, const std::exception& e) {
            // As the exception window does: the database's message in the user's words.
            QString texto;
            ::U_Rotinas_BD::RetornaMensagemErro(ui::ExceptionMessage(e), texto);
            erros << texto;
        });
        run("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (1, 'Frigorífico Silva', 'Goiânia')");
        run("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (2, 'Agropecuária Prado', 'Cuiabá')");
        run("INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (3, 'Transportes Ávila', 'Campo Grande')");
        run("INSERT INTO KORVEL.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES (1, 'Já existe um registro com esta chave.')");
        session->execute(QStringLiteral("COMMIT"));
    }
    void TearDown() override
    {
        ui::UiScript::SetFailureReporter({});
        ui::SetApplicationExceptionHandler({});
        ModuleFixture::TearDown();
    }
    void run(const char* sql) { session->execute(QString::fromUtf8(sql)); }
    void direitos(int noInsert, int noUpdate, int noDelete)
    {
        session->execute(QStringLiteral("DELETE FROM KORVEL.DIREITO_TELA"));
        session->execute(QStringLiteral("INSERT INTO KORVEL.DIREITO_TELA (USUARIO, PROGRAMA, NO_INSERT, NO_UPDATE, NO_DELETE) "
                                        "VALUES (USER, '*', %1, %2, %3)").arg(noInsert).arg(noUpdate).arg(noDelete));
        session->execute(QStringLiteral("COMMIT"));
    }
    static void digita(ui::TCustomLineEdit* e, const QString& text)
    {
        e->SetFocus();
        e->SetText(text);
    }
    static void clica(ui::TSpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static void ativa(ui::TForm* f)
    {
        f->activateWindow();
        (void)QTest::qWaitForWindowActive(f);
        QApplication::processEvents();
    }
    static QStringList nomes(TQuery* q)
    {
        QStringList out;
        q->First();
        while (!q->Eof()) {
            out << q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
            q->Next();
        }
        q->First();
        return out;
    }
    QString shot(const QString& name) { return QDir(binaryDir()).filePath(name); }
    QString contagem(const QString& where = QString())
    {
        return Rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR") + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))[0][0];
    }

    QStringList erros;
};

} // namespace korvel::test
