#pragma once
// The fixture of the base forms' stories: the module attached to a fresh database with three
// suppliers, the error texts the exception window would show, and a clerk's small gestures.
#include "module_fixture.h"
#include "ui_test_support.h"
#include "test_support.h"

#include "framework/bases/data_controls.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"

#include <QDir>
#include <memory>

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

// The supplier record form's fields, on either record-edit base: code, name and city bound to the
// list's data source from the height y down, and a grid the read-only view locks.
struct CamposFornecedor {
    ui::TDBEdit* E_Codigo;
    ui::TDBEdit* E_Razao;
    ui::TDBEdit* E_Cidade;
    ui::TDBGrid* DBGrid_Contatos;
};

inline CamposFornecedor criaCamposFornecedor(ui::TForm* form, TDataSource* ds, int y)
{
    auto campo = [&](const QString& name, const QString& label, const QString& field, int width) {
        auto* l = new ui::TLabel(form);
        l->SetCaption(label);
        l->SetBounds(16, y + 4, 110, 20);
        auto* e = new ui::TDBEdit(form);
        e->setObjectName(name);
        e->SetBounds(130, y, width, 24);
        e->SetDataSource(ds);
        e->SetDataField(field);
        y += 32;
        return e;
    };
    CamposFornecedor c;
    c.E_Codigo = campo(QStringLiteral("E_Codigo"), QStringLiteral("Código"), QStringLiteral("CODIGO_FORNECEDOR"), 90);
    c.E_Razao = campo(QStringLiteral("E_Razao"), QStringLiteral("Razão social"), QStringLiteral("RAZAO_SOCIAL"), 300);
    c.E_Cidade = campo(QStringLiteral("E_Cidade"), QStringLiteral("Cidade"), QStringLiteral("CIDADE"), 200);
    c.DBGrid_Contatos = new ui::TDBGrid(form);
    c.DBGrid_Contatos->setObjectName(QStringLiteral("DBGrid_Contatos"));
    c.DBGrid_Contatos->SetBounds(16, y + 4, 428, 60);
    c.DBGrid_Contatos->AddColumn(QStringLiteral("CONTATO"), QStringLiteral("Contato"), 200);
    return c;
}

// The supplier list's statement and the update object that writes its rows.
inline void preparaListaFornecedores(TQuery* q, TUpdateSQL* upd)
{
    q->SQL().Add(QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE"));
    q->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.FORNECEDOR"));
    upd->InsertSQL().Add(QStringLiteral(
        "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE) VALUES (:CODIGO_FORNECEDOR, :RAZAO_SOCIAL, :CIDADE)"));
    upd->ModifySQL().Add(QStringLiteral(
        "UPDATE KORVEL_MAT.FORNECEDOR SET RAZAO_SOCIAL = :RAZAO_SOCIAL, CIDADE = :CIDADE WHERE CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"));
    upd->DeleteSQL().Add(QStringLiteral("DELETE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR"));
}

// The list's grid: code, name and city over the list's data source, filling the form.
inline ui::TDBGrid* criaGradeFornecedores(ui::TForm* form, TDataSource* ds)
{
    auto* g = new ui::TDBGrid(form);
    g->setObjectName(QStringLiteral("DBGrid1"));
    g->SetAlign(ui::alClient);
    g->AddColumn(QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("Código"), 70);
    g->AddColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão social"), 300);
    g->AddColumn(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 180);
    framework::BindGridToDataSource(g, ds);
    return g;
}

// The record form's controls in its read-only view (travada: only closing stays available, the
// grid is read-only and the show handler set aside) or once the view has been undone.
template <class Form>
void verificaVistaSomenteLeitura(Form* d, bool travada)
{
    EXPECT_EQ(d->B_Grava->Enabled(), !travada);
    EXPECT_EQ(d->B_Novo->Enabled(), !travada);
    EXPECT_TRUE(d->B_Sair->Enabled());
    EXPECT_EQ(d->Grava1->Enabled(), !travada);
    EXPECT_EQ(d->Novo1->Enabled(), !travada);
    EXPECT_EQ(d->Adiciona1->Enabled(), !travada);
    EXPECT_EQ(d->Modifica1->Enabled(), !travada);
    EXPECT_EQ(d->Exclui1->Enabled(), !travada);
    EXPECT_TRUE(d->Sair1->Enabled());
    EXPECT_EQ(d->DBGrid_Contatos->ReadOnly(), travada);
    EXPECT_EQ(bool(d->OnShow), !travada);
}

// Consulting the current row of the list with B_Grava switched off beforehand: saving and new
// records are off while the row is shown (not in edit); afterwards the four controls are on again,
// or, with devolveEstado, each is as it was before.
template <class Form>
void verificaConsulta(Form* d, TQuery* lista, bool devolveEstado)
{
    d->B_Grava->SetEnabled(false);
    ui::UiScript script;
    script.ExpectModal(d->objectName(), [&](ui::TForm*) {
        EXPECT_FALSE(d->B_Grava->Enabled());
        EXPECT_FALSE(d->B_Novo->Enabled());
        EXPECT_FALSE(d->Grava1->Enabled());
        EXPECT_FALSE(d->Novo1->Enabled());
        EXPECT_EQ(d->MainTable->State(), dsBrowse);
        QTest::mouseClick(d->B_Sair, Qt::LeftButton);
    });
    d->ConsultaRegistro(lista);
    EXPECT_EQ(d->B_Grava->Enabled(), !devolveEstado);
    EXPECT_TRUE(d->B_Novo->Enabled());
    EXPECT_TRUE(d->Grava1->Enabled());
    EXPECT_TRUE(d->Novo1->Enabled());
}

// A story on one supplier list form, opened and shown by abreLista and freed before the fixture.
template <class Lista>
class ListaFixture : public BasesFixture {
protected:
    void TearDown() override
    {
        browse.reset();
        BasesFixture::TearDown();
    }
    Lista* abreLista()
    {
        browse.reset(ui::CreateForm<Lista>());
        showActive(browse.get());
        return browse.get();
    }

    std::unique_ptr<Lista> browse;
};

} // namespace korvel::test
