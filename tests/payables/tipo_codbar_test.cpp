// A bank's bar-code types: a second default refused, the field map taking only the columns the
// modality may fill, a type deleted with its map after one question, a type copied to another bank.
#include "payables_fixture.h"

#include "payables/U_Banco.h"
#include "payables/U_Banco_TipoCodBar.h"
#include "platform/ui/dispatch.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

// Drives the bank's bar-code type forms with real clicks, then checks the rows left in the
// database. Each test enters through naPaginaDosTipos, whose callback runs inside the modal detail
// form, and further forms are handled by callbacks nested in it. An expected window or message
// must be queued on the script before the click that raises it, since the code after that click
// relies on the window having closed. The SQL helpers read the tables directly, so the final
// checks do not rest on what the forms hold in memory.
class TipoCodBar : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        bancos = ui::CreateForm<TF_Banco>(nullptr);
        F_Banco = bancos;
        korvel::test::showActive(bancos);
    }
    void TearDown() override
    {
        // The form was created with no owner, so the test frees it itself, before the base fixture
        // is taken down.
        bancos->Free();
        PayablesFixture::TearDown();
    }
    // Opens the bank on the detail form's bar-code types page; the callback works it.
    void naPaginaDosTipos(int codigo, const std::function<void(TF_Banco_Detalhe*)>& trabalha)
    {
        // A fatal assertion leaves only the function it stands in. If the bank is not found, no
        // form is opened and trabalha does not run, but the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(bancos->Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), Variant(qint64(codigo))));
        // Capturing trabalha by reference works because the click at the end runs this callback
        // before the function returns.
        script.ExpectModal(QStringLiteral("F_Banco_Detalhe"), [&](TForm* f) {
            auto* d = static_cast<TF_Banco_Detalhe*>(f);
            d->PageControl1->SetActivePage(d->tsTiposCodigoBarra);
            trabalha(d);
            // This is reached even after a failed ASSERT inside trabalha, which returns from that
            // callback alone, so the modal form still gets closed.
            d->MainTable->Cancel();
            QTest::mouseClick(d->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(bancos->B_Altera, Qt::LeftButton);
    }
    static void sai(TForm* f, TDBEdit* e, const QString& texto)
    {
        e->SetFocus();
        e->SetText(texto);
        // Setting the text is not enough: the check of a field runs when it loses the focus, and
        // clearing the active control causes that.
        RunHandler(f, [&] { f->SetActiveControl(nullptr); });
    }
    QString contaMapa(int tipo)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = %1").arg(tipo));
    }
    // The type's map, one "TIPO:NOME_CAMPO:ORDEM:POSICAO:TAMANHO" a row, in the order it is applied.
    QStringList mapa(const QString& tipo)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // The bank code is read as a separate column and joined after an '@', giving for example
        // "0:VALOR_DOCUMENTO:1:10:10@341". The type's own id stays out of the text, so maps of two
        // types can be compared.
        q.SQL().Add(QStringLiteral("SELECT TIPO || ':' || NOME_CAMPO || ':' || ORDEM || ':' || POSICAO || ':' || TAMANHO L, CODIGO_BANCO "
                                   "FROM KORVEL_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = ") + tipo + QStringLiteral(" ORDER BY TIPO, ORDEM"));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.FieldByName(QStringLiteral("L"))->AsString() + QLatin1Char('@') + q.FieldByName(QStringLiteral("CODIGO_BANCO"))->AsString();
        return out;
    }
    QString contaTipo(int tipo) { return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = %1").arg(tipo)); }
    TF_Banco* bancos = nullptr;
    UiScript script;
};

TEST_F(TipoCodBar, TheBankListsItsTypesAndRefusesASecondDefault)
{
    naPaginaDosTipos(341, [&](TF_Banco_Detalhe* d) {
        ASSERT_EQ(d->Q_TipoCodBar->RecordCount(), 2);
        EXPECT_EQ(d->Q_TipoCodBar->FieldByName("DESCRICAO")->AsString(), "Cobrança Itaú");
        // A new type of the bank marked as default while type 1 already is.
        script.ExpectModal(QStringLiteral("F_TipoCodBar"), [&](TForm* f) {
            auto* t = static_cast<TF_TipoCodBar*>(f);
            EXPECT_EQ(t->MainTable->FieldByName("CODIGO_BANCO")->AsString(), "341");
            // A new record starts with the bank already filled in and unmarked, so the refusal
            // below comes from the mark set by this test.
            EXPECT_EQ(t->MainTable->FieldByName("CODIGO_BARRA_PADRAO")->AsString(), "0");
            t->MainTable->FieldByName("DESCRICAO")->SetAsString(QStringLiteral("Itaú convênio"));
            t->Chk_Padrao->setChecked(true);
            script.ExpectMessage(QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."), mrOk);
            // The refused save leaves the form open on the same record, which is why clearing the
            // mark and saving again is enough.
            QTest::mouseClick(t->B_Grava, Qt::LeftButton);
            // Without the mark it is kept.
            t->Chk_Padrao->setChecked(false);
            QTest::mouseClick(t->B_Grava, Qt::LeftButton);
            QTest::mouseClick(t->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(d->bt_AdicionaTpCodBar, Qt::LeftButton);
        EXPECT_EQ(d->Q_TipoCodBar->RecordCount(), 3);
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_bank_bar_code_types.png"))));
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The mark is 0 or 1, so its sum counts the defaults: "3/1" means the two original types plus
    // the new one, with still a single default.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || '/' || SUM(CODIGO_BARRA_PADRAO) FROM KORVEL_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341")), "3/1");
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_BARRA_PADRAO FROM KORVEL_FIN.TIPO_CODBAR WHERE DESCRICAO = 'Itaú convênio'")), "0");
}

TEST_F(TipoCodBar, TheFieldMapTakesOnlyTheColumnsTheModalityMayFill)
{
    naPaginaDosTipos(341, [&](TF_Banco_Detalhe* d) {
        ASSERT_TRUE(d->Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), Variant(qint64(2))));
        script.ExpectModal(QStringLiteral("F_TipoCodBar"), [&](TForm* f) {
            auto* t = static_cast<TF_TipoCodBar*>(f);
            // The one existing piece has ORDEM 1, which is why the new record below is expected to
            // propose 2.
            EXPECT_EQ(t->Q_Config_Boleto->RecordCount(), 1);
            script.ExpectModal(QStringLiteral("F_Config_Boleto"), [&](TForm* g) {
                auto* c = static_cast<TF_Config_Boleto*>(g);
                EXPECT_EQ(c->MainTable->FieldByName("ORDEM")->AsString(), "2") << "after the type's last bar-code piece";
                EXPECT_EQ(c->MainTable->FieldByName("TIPO")->AsString(), "0");
                // Names outside the list are refused on leaving the field and again on saving;
                // a lower-case spelling of an allowed name is not the column either.
                const char* recusados[] = {"VALOR_PAGO", "SITUACAO_TITULO", "valor_documento", "VALOR_DOCUMENTO; DROP"};
                // Each name must raise the message twice, once on leaving the field and once on
                // saving. The pending count is checked on every turn so that a missing message is
                // reported under its own name.
                for (const char* nome : recusados) {
                    SCOPED_TRACE(nome);
                    script.ExpectMessage(QStringLiteral("Nome de Campo Inválido!"), mrOk);
                    sai(c, c->edtNomeCampo, QString::fromLatin1(nome));
                    // A refused name must not be carried into the description, which is filled
                    // from the name once that is accepted.
                    EXPECT_EQ(c->MainTable->FieldByName("DESCRICAO")->AsString(), "");
                    script.ExpectMessage(QStringLiteral("Nome de Campo Inválido!"), mrOk);
                    QTest::mouseClick(c->B_Grava, Qt::LeftButton);
                    EXPECT_EQ(script.Pending(), 0);
                }
                sai(c, c->edtNomeCampo, QStringLiteral("FATOR_VENCIMENTO"));
                EXPECT_EQ(c->MainTable->FieldByName("DESCRICAO")->AsString(), "FATOR_VENCIMENTO") << "the name is the first description";
                sai(c, c->edtPosicao, QStringLiteral("6"));
                sai(c, c->edtTamanho, QStringLiteral("4"));
                QTest::mouseClick(c->B_Grava, Qt::LeftButton);
                QTest::mouseClick(c->B_Sair, Qt::LeftButton);
            });
            QTest::mouseClick(t->bt_Adiciona, Qt::LeftButton);
            EXPECT_EQ(t->Q_Config_Boleto->RecordCount(), 2);
            EXPECT_TRUE(SaveScreenshot(t, foto(QStringLiteral("payables_bank_bar_code_map.png"))));
            QTest::mouseClick(t->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(d->bt_ModificaTpCodBar, Qt::LeftButton);
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The second entry is the piece typed above: TIPO 0, name, ORDEM 2, position 6, size 4. A
    // refused name that had been stored would show up as an extra entry.
    EXPECT_EQ(mapa(QStringLiteral("2")), (QStringList{"0:VALOR_DOCUMENTO:1:10:10@341", "0:FATOR_VENCIMENTO:2:6:4@341"}));
}

TEST_F(TipoCodBar, ATypeIsDeletedWithItsMapAfterOneQuestion)
{
    const QString pergunta = QStringLiteral("Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles para poder continuar?");
    struct Caso {
        const char* nome;
        int resposta;
        bool tipoFalha;  // the type's own delete fails after the map's
        // The expected counts are text because contaTipo and contaMapa return the query result as
        // a string.
        const char* tipoFica;
        const char* mapaFica;
    };
    // The cases share one database, so their order matters: the first two leave type 2 and its
    // single map row in place for the next, and the one that really deletes must stay last.
    const Caso casos[] = {{"No keeps both", mrNo, false, "1", "1"},
                          {"a failed delete of the type keeps its map", mrYes, true, "1", "1"},
                          {"Yes deletes both", mrYes, false, "0", "0"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The failing case is expected to record an error, which would otherwise still be there
        // when the last case checks for none.
        erros.clear();
        naPaginaDosTipos(341, [&](TF_Banco_Detalhe* d) {
            ASSERT_TRUE(d->Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), Variant(qint64(2))));
            TStrings& excluiTipo = d->Upd_TipoCodBar->DeleteSQL();
            // A copy of the lines, taken before the statement can be replaced, so that it can be
            // put back at the end.
            const QStringList original = excluiTipo.Lines();
            if (c.tipoFalha) {
                excluiTipo.Clear();
                // Naming a table that does not exist makes the type's delete fail once the map's
                // has run. The expected "1" and "1" then show that the map's delete was undone
                // too.
                excluiTipo.Add(QStringLiteral("DELETE FROM KORVEL_FIN.TIPO_CODBAR_QUE_NAO_HA WHERE ID_TIPO_CODBAR = :OLD_ID_TIPO_CODBAR"));
            }
            script.ExpectMessage(pergunta, c.resposta);
            QTest::mouseClick(d->bt_ExcluirTpCodBar, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0) << "one question only";
            // The detail form is kept between openings: its own delete comes back.
            excluiTipo.Clear();
            for (const QString& l : original)
                excluiTipo.Add(l);
        });
        EXPECT_EQ(contaTipo(2), c.tipoFica);
        EXPECT_EQ(contaMapa(2), c.mapaFica);
        // Errors must be present exactly when the failure was provoked; a failed delete that
        // reported nothing would also break the test.
        EXPECT_EQ(erros.isEmpty(), !c.tipoFalha) << erros.join('\n').toStdString();
    }
    EXPECT_EQ(contaMapa(1), "15") << "the other type's map is untouched";
}

TEST_F(TipoCodBar, ATypeIsCopiedWithItsMapToAnotherBank)
{
    naPaginaDosTipos(341, [&](TF_Banco_Detalhe* d) {
        ASSERT_TRUE(d->Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), Variant(qint64(1))));
        script.ExpectModal(QStringLiteral("F_Copia_Config_Boleto"), [&](TForm* f) {
            auto* c = static_cast<TF_Copia_Config_Boleto*>(f);
            EXPECT_EQ(c->L_TipoCodBarOrigem->Caption(), "1 - Cobrança Itaú");
            // A bank that does not exist is refused; a real one shows its name.
            c->edtBanco->SetFocus();
            c->edtBanco->SetText(QStringLiteral("998"));
            script.ExpectMessage(QStringLiteral("Banco Destino informado (998) não encontrado !\nInforme um Banco válido!"), mrOk);
            // The refusal keeps the form open, so the bank can be corrected and confirmed in the
            // same window.
            QTest::mouseClick(c->B_OK, Qt::LeftButton);
            c->edtBanco->SetText(QStringLiteral("756"));
            // Leaving the field is what looks up the bank, so its name can be checked before OK is
            // clicked.
            RunHandler(c, [&] { c->SetActiveControl(nullptr); });
            EXPECT_FALSE(c->lblBancoDestino->Caption().isEmpty());
            EXPECT_TRUE(SaveScreenshot(c, foto(QStringLiteral("payables_bank_bar_code_copy.png"))));
            QTest::mouseClick(c->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(d->b_copiaTpCodBar, Qt::LeftButton);
    });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The copy has an id of its own, so it is found by its bank. This relies on bank 756 having no
    // type before the copy.
    const QString copia = valor(QStringLiteral("SELECT ID_TIPO_CODBAR FROM KORVEL_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 756"));
    ASSERT_FALSE(copia.isEmpty());
    // NVL lets the copy hold either null or 0 as its mark; both count as not being the default.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '/' || NVL(CODIGO_BARRA_PADRAO, 0) FROM KORVEL_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = ") + copia),
              "Cobrança Itaú/0") << "the copy is never the default of the other bank";
    QStringList esperado = mapa(QStringLiteral("1"));
    ASSERT_EQ(esperado.size(), 15);
    // Only the bank suffix is swapped, so type, name, order, position and size of all 15 pieces
    // must match the original, in the same sequence.
    esperado.replaceInStrings(QStringLiteral("@341"), QStringLiteral("@756"));
    EXPECT_EQ(mapa(copia), esperado) << "the same pieces, under the other bank";
    EXPECT_EQ(mapa(QStringLiteral("1")).size(), 15) << "the original keeps its map";
}

} // namespace
