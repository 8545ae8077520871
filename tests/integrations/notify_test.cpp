// The e-mail queue writer: the rows it leaves for the outside delivery process, the tags it
// replaces, the attachments it stores, the address checks and the size text of a file.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "integrations/F_Notify.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include "test_support.h"

#include <QDir>
#include <QFile>

using namespace korvel;
using F_Notify::TF_Notify;
using U_Notificacoes::TAnexo;
using U_Notificacoes::TListaNotificacoes;
using U_Notificacoes::TNotificacoes;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// Holds the two builders the tests share: files written to disk and notifications filled with
// known values. The tests call the form's methods directly or press its buttons, then read the
// queue tables back with SQL, so a wrong row is caught even when the method returned true.
class Notify : public test::WebhookFixture {
protected:
    // Writes the bytes beside the file that path names and returns the full name. QFile closes and
    // flushes in its destructor, so the content is complete on disk once the caller has the name.
    // A failed open is recorded by EXPECT_TRUE but does not stop the test, because ASSERT_TRUE
    // cannot be used in a function that returns a value.
    QString Arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(QFileInfo(path).path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // Without entidade the id stays a null Variant. The first test shows the difference for entity
    // 31: attachments with 0 or null go with its e-mail, one marked 99 is left out.
    std::shared_ptr<TAnexo> Anexo(const QString& nome, const QString& caminho, const Variant& entidade = {})
    {
        auto a = std::make_shared<TAnexo>();
        a->nomeArquivo = nome;
        a->caminhoArquivo = caminho;
        a->idEntidade = entidade;
        return a;
    }
    // A receivable title's e-mail as the boleto printing fills it.
    std::shared_ptr<TNotificacoes> Boleto(const QString& chave, const QString& destinatario)
    {
        // Entidade is used below without being assigned, so it relies on TNotificacoes creating
        // its own entity.
        auto n = std::make_shared<TNotificacoes>();
        n->chave = chave;
        n->tabela = "KORVEL_FIN.TITULO_RECEBER";
        n->remetente = "cobranca@frigorifico.com.br";
        n->destinatario = destinatario;
        // The second tag is written in lower case here and registered in capitals below, so a
        // right subject also proves that tags are matched without regard to case.
        n->assunto = "Boleto da nota <TITULO_NUMERO_NOTA> - <empresa_razao_social>";
        n->mensagem = "Prezado <CLIENTE_RAZAO_SOCIAL>, vencimento <TITULO_DATA_VENCIMENTO>. Anexos: <LISTA_ANEXO>.";
        n->nome = "Açougue Central";
        n->codigoEmpresa = 1;
        n->idProcesso = 1;
        n->Entidade->idEntidade = 31;
        n->Entidade->adicionarTag("<EMPRESA_RAZAO_SOCIAL>", "Frigorífico Modelo");
        n->Entidade->adicionarTag("<CLIENTE_RAZAO_SOCIAL>", "Açougue Central");
        n->Entidade->adicionarTag("<CLIENTE_LISTA_ATRASADOS>", "");
        n->Entidade->adicionarTag("<TITULO_DATA_VENCIMENTO>", "20/03/2026");
        n->Entidade->adicionarTag("<TITULO_NUMERO_NOTA>", "88123");
        // Registered empty on purpose: the sending fills it with the names of the attachments,
        // which the test expects in the message joined by "; ".
        n->Entidade->adicionarTag("<LISTA_ANEXO>", "");
        return n;
    }
};

// Sends one notification with three attachments of different owners, and checks the queue row, the
// stored files and the link between them.
TEST_F(Notify, BoletoEmailIsQueuedWithItsTagsAndAttachments)
{
    // 9 bytes of header plus 3000 of filler, so the stored length must be 3009. A cut or converted
    // file would show in that number.
    const QByteArray pdf = QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x7f');
    auto n = Boleto("7001", "financeiro@acougue.com.br; compras@acougue.com.br");
    n->ListaAnexos.emplace_back("boleto_7001.pdf", Anexo("boleto_7001.pdf", Arquivo("boleto_7001.pdf", pdf), 0));
    n->ListaAnexos.emplace_back("extrato.txt", Anexo("extrato.txt", Arquivo("extrato.txt", "saldo 0")));
    // Belongs to entity 99 while the notification is for 31, so it must be missing both from the
    // stored files and from the names in the message.
    n->ListaAnexos.emplace_back("outro.txt", Anexo("outro.txt", Arquivo("outro.txt", "de outro cliente"), 99));

    TF_Notify form;
    ASSERT_TRUE(form.notificar({n}));
    // The creation date changes with each run, so the query turns it into 1 when it is filled. The
    // "0" in enviado marks the row as still to be delivered.
    EXPECT_EQ(Rows("select id_processo_notificacao, usuario_criacao, tipo, remetente, destinatario, assunto, mensagem, enviado, "
                   "tabela, chave, codigo_empresa, case when data_criacao is null then 0 else 1 end from korvel.notificacao"),
              (Tabela{{"1", "KORVEL", "E", "cobranca@frigorifico.com.br", "financeiro@acougue.com.br; compras@acougue.com.br",
                       "Boleto da nota 88123 - Frigorífico Modelo",
                       "Prezado Açougue Central, vencimento 20/03/2026. Anexos: boleto_7001.pdf; extrato.txt.", "0",
                       "KORVEL_FIN.TITULO_RECEBER", "7001", "1", "1"}}));
    // Ordering by the id gives the order of insertion, which must be that of ListaAnexos. "saldo
    // 0" is 7 bytes long.
    EXPECT_EQ(Rows("select nome_arquivo, length(anexo) from korvel.notificacao_anexo order by id_notificacao_anexo"),
              (Tabela{{"boleto_7001.pdf", QString::number(pdf.size())}, {"extrato.txt", "7"}}));
    // The join counts the attachments whose notification exists; 2 means both stored files point
    // to a queued row.
    EXPECT_EQ(Rows("select count(*) from korvel.notificacao_anexo a, korvel.notificacao n where a.id_notificacao = n.id_notificacao")[0][0], "2");
}

// The result covers the whole list: one failed write makes it false, but the rest of the list is
// still processed.
TEST_F(Notify, ResultTellsWhetherEveryWriteSucceeded)
{
    ui::UiScript script;
    script.ExpectMessage("Erro ao gerar Anexo Notificação. Erro: ", ui::mrOk);
    auto falha = Boleto("7001", "financeiro@acougue.com.br");
    // Builds the name without Arquivo(), so no such file exists and reading it fails.
    falha->ListaAnexos.emplace_back("sumiu.pdf", Anexo("sumiu.pdf", QDir(QFileInfo(path).path()).filePath("sumiu.pdf")));
    auto boa = Boleto("7002", "financeiro@acougue.com.br");

    TF_Notify form;
    // The later notification succeeds, yet the lost attachment of the first is not hidden.
    EXPECT_FALSE(form.notificar({falha, boa}));
    EXPECT_EQ(script.Pending(), 0);
    // The row of 7001 stays although its attachment was lost. False therefore does not mean that
    // nothing was queued, and a caller that simply sends the list again would queue both e-mails
    // twice.
    EXPECT_EQ(Rows("select chave from korvel.notificacao order by id_notificacao"), (Tabela{{"7001"}, {"7002"}}));
    EXPECT_EQ(Rows("select count(*) from korvel.notificacao_anexo")[0][0], "0");
    // An empty list counts as a failure too, although there was nothing to write.
    EXPECT_FALSE(form.notificar({}));
}

// Tags are applied in the order they were added, one pass for each over the text as the previous
// tags left it. With A = "[<B>]" before B = "bê", the text "<A>" becomes "[<B>]" and then "[bê]".
// In the reverse order B finds nothing to replace, and A leaves "[<B>]" standing. A value that
// holds its own tag is not scanned again, or "<X>" giving "<X><X>" would grow without end.
TEST_F(Notify, TagsAreReplacedInOnePassEach)
{
    TF_Notify form;
    struct Case { const char* what; std::vector<std::pair<QString, QString>> tags; QString texto; QString esperado; };
    const Case cases[] = {
        {"case ignored", {{"<NOME>", "Ana"}}, "Olá <nome> e <NOME>", "Olá Ana e Ana"},
        {"own variable kept", {{"<X>", "<X><X>"}}, "a<X>b", "a<X><X>b"},
        {"later tag acts on an earlier value", {{"<A>", "[<B>]"}, {"<B>", "bê"}}, "<A>", "[bê]"},
        {"earlier tag does not see a later value", {{"<B>", "bê"}, {"<A>", "[<B>]"}}, "<A>", "[<B>]"},
        {"empty value removes", {{"<V>", ""}}, "x<V>y", "xy"},
    };
    for (const Case& c : cases) {
        // A new entity for each case, since adicionarTag adds to the list and tags of earlier
        // cases would change the result.
        U_Notificacoes::TEntidade e;
        for (const auto& [v, valor] : c.tags)
            e.adicionarTag(Variant(v), Variant(valor));
        EXPECT_EQ(form.SubstituiVariavelMensagem(e.ListaTags, c.texto), c.esperado) << c.what;
    }
}

// First the check of a single address, then the check of whole notifications, which shows the
// clerk a message for the one that fails.
TEST_F(Notify, AddressChecks)
{
    TF_Notify form;
    const std::pair<const char*, bool> enderecos[] = {
        {"ana@x.com", true}, {"a@b.com", false}, {"ana@@x.com", false}, {"ana@x.com.", false}, {".ana@x.com", false},
        {"joão@x.com", false}, {"ana.@x.com", false}, {"ana@.x.com", false}, {"ana@xcombr", false},
        {"ana silva@x.com", true}, {"ana/b@x.com", false}, {"ana+b@x.com", false}, {"ana#b@x.com", false},
        {"an\\a@x.com", false}, {"ana_b-c@x.com.br", true}};
    for (const auto& [endereco, valido] : enderecos)
        EXPECT_EQ(form.validarEmail(QString::fromUtf8(endereco)), valido) << endereco;

    // campo names the one field to spoil and aviso is the message expected for it. An empty aviso
    // means the notification must pass.
    struct Case { const char* what; QString campo; QString valor; QString aviso; };
    const Case cases[] = {
        {"no message", "mensagem", "  ", "É Necessário Informar uma Mensagem para a Entidade: 7001 - Açougue Central!"},
        {"no sender", "remetente", "", "É Necessário Informar o Remetente para a Entidade: 7001 - Açougue Central!"},
        {"no subject", "assunto", "", "É Necessário Informar o Assunto para a Entidade: 7001 - Açougue Central!"},
        {"no address", "destinatario", " ", "É Necessário informar o Email para a Entidade: 7001 - Açougue Central!"},
        {"trailing separator", "destinatario", "ana@x.com;", "Email Inválido para a Entidade: 7001 - Açougue Central!"},
        {"one bad of two", "destinatario", "ana@x.com;bad@x", "Email Inválido para a Entidade: 7001 - Açougue Central!"},
        {"blank after the separator", "destinatario", "ana@x.com; bia@y.com", ""},
    };
    for (const Case& c : cases) {
        // Starts from a valid notification each time, so the message can come only from the field
        // replaced below.
        auto n = Boleto("7001", "financeiro@acougue.com.br");
        if (c.campo == "mensagem") n->mensagem = c.valor;
        if (c.campo == "remetente") n->remetente = c.valor;
        if (c.campo == "assunto") n->assunto = c.valor;
        if (c.campo == "destinatario") n->destinatario = c.valor;
        // The script lives for one case, so a message left over from one cannot satisfy the next.
        ui::UiScript script;
        if (!c.aviso.isEmpty())
            script.ExpectMessage(c.aviso, ui::mrOk);
        EXPECT_EQ(form.validarListaDeEmail({n}), c.aviso.isEmpty()) << c.what;
        EXPECT_EQ(script.Pending(), 0) << c.what;
        if (!c.aviso.isEmpty()) {
            // ASSERT, not EXPECT, because the next line reads the first entry and must not run on
            // an empty list. The count also rules out a second message for the same notification.
            ASSERT_EQ(script.Shown().size(), 1) << c.what;
            EXPECT_EQ(script.Shown()[0].text, c.aviso) << c.what;
        }
    }
    EXPECT_EQ(LogCount(), 0);
    // Checking is separate from sending: even the valid case leaves the queue empty.
    EXPECT_EQ(Rows("select count(*) from korvel.notificacao")[0][0], "0");
}

// The unit changes above the limit, not at it: 1024 is still "1024 bytes". 1536 / 1024 gives "1,5
// Kb", with a decimal comma.
TEST_F(Notify, FileSizeText)
{
    TF_Notify form;
    EXPECT_EQ(form.getTamanhoArquivoFormatado(Arquivo("k.bin", QByteArray(1024, 'a'))), "1024 bytes");
    EXPECT_EQ(form.getTamanhoArquivoFormatado(Arquivo("k5.bin", QByteArray(1536, 'a'))), "1,5 Kb");
    // An empty file and a missing one can be told apart: the first gives the unit without a
    // number, the second the size -1.
    EXPECT_EQ(form.getTamanhoArquivoFormatado(Arquivo("vazio.bin", QByteArray())), " bytes");
    EXPECT_EQ(form.getTamanhoArquivoFormatado(QDir(QFileInfo(path).path()).filePath("nao_existe.bin")), "-1 bytes");
    // A sparse file past 32 bits: the full size counts.
    const QString grande = Arquivo("grande.bin", QByteArray());
    QFile f(grande);
    // Sets the size by name, without opening the file or writing the content. The total,
    // 3221225472, is above 2147483647, so a size kept in a signed 32-bit integer would come out
    // wrong. The LL suffix makes the product itself 64-bit.
    ASSERT_TRUE(f.resize(3LL * 1073741824LL));
    EXPECT_EQ(form.TamanhoArquivoBytes(grande), 3LL * 1073741824LL);
    EXPECT_EQ(form.getTamanhoArquivoFormatado(grande), "3 Gb");
    // Deleted at once so that a file of this nominal size does not stay behind.
    f.remove();
    // Pairs at and just past each limit: 1048576 is still "1024 Kb" and one byte more is "1 Mb".
    // At most two decimals are shown, without trailing zeros: 1100 / 1024 = 1.074 gives "1,07 Kb",
    // and 1025 / 1024 = 1.001 gives "1 Kb".
    const std::pair<qint64, const char*> tamanhos[] = {
        {1, "1 bytes"}, {1025, "1 Kb"}, {1048576, "1024 Kb"}, {1048577, "1 Mb"}, {1572864, "1,5 Mb"}, {2684354560LL, "2,5 Gb"},
        {1100, "1,07 Kb"}};
    for (const auto& [bytes, texto] : tamanhos)
        EXPECT_EQ(form.formatarTamanhoArquivo(bytes), texto) << bytes;
}

// The composer as a clerk uses it: two customers offered, one unmarked, a typed address added,
// subject and message with tags, one attachment.
TEST_F(Notify, ClerkComposesAndQueues)
{
    Insert("KORVEL.PROCESSO_NOTIFICACAO", {{"ID_PROCESSO_NOTIFICACAO", 1}, {"DESCRICAO", "Cobrança"},
                                          {"REMETENTE_DEFAULT", "cobranca@frigorifico.com.br"}});
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 31}, {"CODIGO_ENTIDADE", 1031}, {"NOME", "Açougue Central"}});
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 32}, {"CODIGO_ENTIDADE", 1032}, {"NOME", "Mercado Bom Preço"}});
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 40}, {"CODIGO_ENTIDADE", 9040}, {"NOME", "Maria Clerk"}});
    // The user name is stored with blanks around it and must still match the session's user,
    // KORVEL. Through entity 40 it leads to Maria's address, the second sender offered below.
    Insert("KORVEL_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"NOME", "Maria Clerk"}, {"USERNAME", " KORVEL "}, {"ID_ENTIDADE", 40}});
    const std::tuple<int, int, const char*, const char*> emails[] = {
        {101, 31, "FI", "financeiro@acougue.com.br"}, {102, 31, "CO", "vendas@acougue.com.br"},
        {103, 32, "FI", "contas@bompreco.com.br"}, {104, 40, "PE", "maria@frigorifico.com.br"}};
    for (const auto& [id, entidade, tipo, email] : emails)
        Insert("KORVEL_VEN.ENTIDADE_EMAIL", {{"ID_ENTIDADE_EMAIL", id}, {"ID_ENTIDADE", entidade}, {"TIPO_MAIL", tipo}, {"EMAIL", email}});
    session->commit();

    U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade> entidades;
    // Entity 77 is given to the composer but has no row in KORVEL_VEN.ENTIDADE, so it must be left
    // out of the grid.
    for (const auto& [id, nome] : {std::pair{31, "Açougue Central"}, std::pair{32, "Mercado Bom Preço"}, std::pair{77, "Sem cadastro"}}) {
        auto e = std::make_shared<U_Notificacoes::TEntidade>();
        e->idEntidade = id;
        e->adicionarTag("<CLIENTE_RAZAO_SOCIAL>", QString::fromUtf8(nome));
        e->adicionarTag("<LISTA_ANEXO>", "");
        entidades.emplace_back(QString::number(id), e);
    }

    TF_Notify form;
    TAnexo tabela;
    tabela.nomeArquivo = "tabela_precos.pdf";
    tabela.caminhoArquivo = Arquivo("tabela_precos.pdf", QByteArray(1536, 'p'));
    tabela.tamanhoArquivo = form.getTamanhoArquivoFormatado(tabela.caminhoArquivo.AsString());
    // The attachment is added before the composer is filled, and has to survive
    // gerenciarNotificacoes: it is looked up in lvAnexos further down.
    ASSERT_TRUE(form.adicionarAnexo(tabela, 0));
    {
        ui::UiScript script;
        script.ExpectMessage("ATENÇÃO: O Arquivo \" TABELA_PRECOS.PDF\" já foi anexado. Por favor verifique.", ui::mrOk);
        TAnexo repetido = tabela;
        // Differs from the first name only in its capitals, which must be enough to refuse it as a
        // duplicate.
        repetido.nomeArquivo = "TABELA_PRECOS.PDF";
        EXPECT_FALSE(form.adicionarAnexo(repetido, 0));
    }
    form.gerenciarNotificacoes(1, "KORVEL_VEN.ENTIDADE", entidades, 1, true);
    form.show();

    // The default sender of the process comes first and is selected, and the address of the
    // logged-in user follows it.
    ASSERT_EQ(form.cmbRemetente->count(), 2);
    EXPECT_EQ(form.cmbRemetente->itemText(0), "cobranca@frigorifico.com.br");
    EXPECT_EQ(form.cmbRemetente->itemText(1), "maria@frigorifico.com.br");
    EXPECT_EQ(form.cmbRemetente->currentText(), "cobranca@frigorifico.com.br");
    ASSERT_EQ(form.gridDestinatarios->rowCount(), 2) << "an entity not registered gives no row";
    // Grid columns used here: 0 holds the check mark, 1 the entity's code, 2 its name and 3 the
    // addresses.
    EXPECT_EQ(form.gridDestinatarios->item(0, 1)->text(), "1031");
    EXPECT_EQ(form.gridDestinatarios->item(0, 3)->text(), "financeiro@acougue.com.br");
    EXPECT_EQ(form.gridDestinatarios->item(1, 2)->text(), "Mercado Bom Preço");
    ASSERT_EQ(form.lvAnexos->topLevelItemCount(), 1);
    EXPECT_EQ(form.lvAnexos->topLevelItem(0)->text(1), "1,5 Kb");

    // The rows start checked, so inverting the selection must clear them.
    form.b_InverterSelecao->Click();
    EXPECT_EQ(form.gridDestinatarios->item(0, 0)->checkState(), Qt::Unchecked);
    // Checks both rows again, then clears the second, so that only entity 31 may receive the
    // e-mail.
    form.b_SelecionarTodos->Click();
    form.gridDestinatarios->item(1, 0)->setCheckState(Qt::Unchecked);
    // Adds a second address with capitals, to compare later how the queue and the address table
    // keep it.
    form.gridDestinatarios->item(0, 3)->setText("financeiro@acougue.com.br;Diretoria@Acougue.com.br");
    form.edtAssunto->SetText("Nova tabela para <cliente_razao_social>");
    form.meMensagens->SetText("Prezado <CLIENTE_RAZAO_SOCIAL>,\nsegue em anexo: <LISTA_ANEXO>.");
    // The picture has to be taken before sending, because a successful send closes the form.
    const QString pasta = test::freshTempDir("notify_composer");
    ASSERT_TRUE(ui::SaveScreenshot(&form, pasta + "/notify_composer.png"));
    EXPECT_TRUE(QFileInfo::exists(pasta + "/notify_composer.png"));

    // Both answers are lined up before the click, since the handler shows its dialogs while
    // Click() is still running.
    ui::UiScript script;
    script.ExpectMessage("Deseja Enviar as Notificações?", ui::mrYes);
    script.ExpectMessage("Notificações Geradas com Sucesso!", ui::mrOk);
    form.btnEnviar->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(form.isVisible());
    // One row, as entity 32 was unchecked. chave is the entity's id 31, not its code 1031, and the
    // address keeps the capitals the clerk typed.
    EXPECT_EQ(Rows("select remetente, destinatario, assunto, mensagem, tabela, chave, enviado from korvel.notificacao"),
              (Tabela{{"cobranca@frigorifico.com.br", "financeiro@acougue.com.br;Diretoria@Acougue.com.br",
                       "Nova tabela para Açougue Central", "Prezado Açougue Central,\nsegue em anexo: tabela_precos.pdf.",
                       "KORVEL_VEN.ENTIDADE", "31", "0"}}));
    EXPECT_EQ(Rows("select nome_arquivo, length(anexo) from korvel.notificacao_anexo"), (Tabela{{"tabela_precos.pdf", "1536"}}));
    // The typed address is kept with the process's kind, in lower case; the known one is not doubled.
    EXPECT_EQ(Rows("select id_entidade, tipo_mail, email from korvel_ven.entidade_email where id_entidade = 31 order by email"),
              (Tabela{{"31", "FI", "diretoria@acougue.com.br"}, {"31", "FI", "financeiro@acougue.com.br"},
                      {"31", "CO", "vendas@acougue.com.br"}}));
}

// Sends twice with something wrong, first a row without address and then no row selected. Both
// times the form must stay open with its text and nothing may be written.
TEST_F(Notify, FailedCheckKeepsTheComposerOpen)
{
    Insert("KORVEL.PROCESSO_NOTIFICACAO", {{"ID_PROCESSO_NOTIFICACAO", 3}, {"REMETENTE_DEFAULT", "avisos@frigorifico.com.br"}});
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 31}, {"CODIGO_ENTIDADE", 1031}, {"NOME", "Açougue Central"}});
    Insert("KORVEL_VEN.ENTIDADE_EMAIL", {{"ID_ENTIDADE_EMAIL", 101}, {"ID_ENTIDADE", 31}, {"TIPO_MAIL", "FI"}, {"EMAIL", "financeiro@acougue.com.br"}});
    session->commit();
    U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade> entidades;
    // The entity's own id is not filled in; the composer finds the customer by the list name "31".
    entidades.emplace_back("31", std::make_shared<U_Notificacoes::TEntidade>());

    TF_Notify form;
    form.gerenciarNotificacoes(3, "KORVEL_VEN.ENTIDADE", entidades, 1, false);
    form.show();
    // Another process offers no address in advance.
    EXPECT_EQ(form.gridDestinatarios->item(0, 3)->text(), "");
    // Passing false as the last argument leaves the attachment panel hidden. The test has meaning
    // only after show(), since a child of a hidden window is not visible either.
    EXPECT_FALSE(form.pnlAnexo->isVisible());
    form.edtAssunto->SetText("Aviso");
    form.meMensagens->SetText("Texto digitado com cuidado");
    {
        // The question comes before the checks, so the clerk answers yes and then gets the
        // warning.
        ui::UiScript script;
        script.ExpectMessage("Deseja Enviar as Notificações?", ui::mrYes);
        script.ExpectMessage("É Necessário informar o Email para a Entidade: 31 - Açougue Central!", ui::mrOk);
        form.btnEnviar->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(form.isVisible());
    // Text that took time to type must not be lost to a failed check.
    EXPECT_EQ(form.meMensagens->Text(), "Texto digitado com cuidado");
    {
        ui::UiScript script;
        script.ExpectMessage("Deseja Enviar as Notificações?", ui::mrYes);
        script.ExpectMessage("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.", ui::mrOk);
        // The row still lacks an address, yet the warning is now about the selection: unchecked
        // rows are not checked for addresses.
        form.b_DesmarcarTodos->Click();
        form.btnEnviar->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Rows("select count(*) from korvel.notificacao")[0][0], "0");
    // The 1 is the address inserted above; a refused send adds none.
    EXPECT_EQ(Rows("select count(*) from korvel_ven.entidade_email")[0][0], "1");
}

// The pickers of the composer: an address of the row's entity (not of the kind the process already
// offers) added to the typed ones, and a template whose subject replaces the typed one and whose
// message is added below the typed lines.
TEST_F(Notify, ClerkPicksAnAddressAndATemplate)
{
    Insert("KORVEL.PROCESSO_NOTIFICACAO", {{"ID_PROCESSO_NOTIFICACAO", 1}, {"REMETENTE_DEFAULT", "cobranca@frigorifico.com.br"}});
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 31}, {"CODIGO_ENTIDADE", 1031}, {"NOME", "Açougue Central"}});
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 32}, {"CODIGO_ENTIDADE", 1032}, {"NOME", "Mercado Bom Preço"}});
    const std::tuple<int, int, const char*, const char*> emails[] = {
        {101, 31, "FI", "financeiro@acougue.com.br"}, {102, 31, "CO", "vendas@acougue.com.br"},
        {103, 31, "PE", "dono@acougue.com.br"}, {104, 32, "CO", "compras@bompreco.com.br"}};
    for (const auto& [id, entidade, tipo, email] : emails)
        Insert("KORVEL_VEN.ENTIDADE_EMAIL", {{"ID_ENTIDADE_EMAIL", id}, {"ID_ENTIDADE", entidade}, {"TIPO_MAIL", tipo}, {"EMAIL", email}});
    // One template for process 1 and one for process 2, so that the search can prove it filters by
    // process.
    Insert("KORVEL.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 5}, {"ID_PROCESSO_NOTIFICACAO", 1}, {"ASSUNTO", "Boletos em aberto"},
                                 {"MENSAGEM", "Prezado <CLIENTE_RAZAO_SOCIAL>,\nsegue a lista."}});
    Insert("KORVEL.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 6}, {"ID_PROCESSO_NOTIFICACAO", 2}, {"ASSUNTO", "Pedido de compra"}, {"MENSAGEM", "Outro processo"}});
    session->commit();
    U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade> entidades;
    for (int id : {31, 32})
        entidades.emplace_back(QString::number(id), std::make_shared<U_Notificacoes::TEntidade>());

    TF_Notify form;
    form.gerenciarNotificacoes(1, "KORVEL_VEN.ENTIDADE", entidades, 1, false);
    form.show();
    ASSERT_EQ(form.gridDestinatarios->rowCount(), 2);

    // Each search answers by the row whose first column is given; nullopt cancels it.
    QStringList vistos;
    // Builds the handler that plays the clerk in a search window. It runs later, inside the click,
    // so valor is captured by copy, while vistos is captured by reference to collect what each
    // search offered.
    auto escolhe = [&](std::optional<QString> valor) {
        return [&vistos, valor](ui::TForm* f) {
            auto* busca = static_cast<framework::TF_PesquisaGlobal2*>(f);
            QStringList linhas;
            // Records the first column of the whole result before answering, so a cancelled search
            // is checked as well.
            for (busca->Query->First(); !busca->Query->Eof(); busca->Query->Next())
                linhas << busca->Query->Fields(0)->AsString();
            vistos << linhas.join(',');
            if (!valor) {
                f->SetModalResult(ui::mrCancel);
                return;
            }
            // The loop above left the query at its end. Locate moves it back to the wanted row,
            // which is the one the composer reads after mrOk.
            EXPECT_TRUE(busca->Query->Locate(busca->Query->Fields(0)->FieldName(), Variant(*valor)));
            f->SetModalResult(ui::mrOk);
        };
    };
    {
        ui::UiScript script;
        script.ExpectModal("F_PesquisaGlobal2", escolhe(QString("dono@acougue.com.br")));
        script.ExpectModal("F_PesquisaGlobal2", escolhe(std::nullopt));
        // The current cell tells the button whose addresses to search. The first click picks one
        // and the second is cancelled, which must leave the cell as it was.
        form.gridDestinatarios->setCurrentCell(0, 3);
        form.btnEmailDestinatario->Click();
        form.btnEmailDestinatario->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(form.gridDestinatarios->item(0, 3)->text(), "financeiro@acougue.com.br;dono@acougue.com.br");
    {
        // A blank cell takes the address alone.
        ui::UiScript script;
        script.ExpectModal("F_PesquisaGlobal2", escolhe(QString("compras@bompreco.com.br")));
        form.gridDestinatarios->setCurrentCell(1, 3);
        form.btnEmailDestinatario->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(form.gridDestinatarios->item(1, 3)->text(), "compras@bompreco.com.br");
    {
        // An address still being typed in the cell is kept, and the pick goes after it.
        form.gridDestinatarios->editItem(form.gridDestinatarios->item(1, 3));
        auto editores = form.gridDestinatarios->viewport()->findChildren<QLineEdit*>();
        ASSERT_EQ(editores.size(), 1);
        editores[0]->setText("diretor@bompreco.com.br");
        ui::UiScript script;
        script.ExpectModal("F_PesquisaGlobal2", escolhe(QString("compras@bompreco.com.br")));
        form.btnEmailDestinatario->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(form.gridDestinatarios->item(1, 3)->text(), "diretor@bompreco.com.br;compras@bompreco.com.br");
    // Two searches for each row. The address picked in the first search for entity 31 is offered
    // again in the second.
    EXPECT_EQ(vistos, (QStringList{"vendas@acougue.com.br,dono@acougue.com.br", "vendas@acougue.com.br,dono@acougue.com.br",
                                   "compras@bompreco.com.br", "compras@bompreco.com.br"}))
        << "only the row's entity, and not the kind the process offers already";

    form.edtAssunto->SetText("Assunto digitado");
    form.meMensagens->SetText("Bom dia.");
    {
        ui::UiScript script;
        script.ExpectModal("F_PesquisaGlobal2", escolhe(QString("5")));
        form.btnLocalizarAssunto->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(vistos.last(), "5") << "only the process's templates";
    // The subject is replaced while the message is joined below the typed line. The tag stays as
    // it is at this point, because tags are resolved when the e-mails are generated.
    EXPECT_EQ(form.edtAssunto->Text(), "Boletos em aberto");
    EXPECT_EQ(form.meMensagens->Text(), "Bom dia.\nPrezado <CLIENTE_RAZAO_SOCIAL>,\nsegue a lista.");
}

} // namespace
