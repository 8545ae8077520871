// The composer screen of TF_Notify: recipients, sender, subject, message and attachments.
#include "integrations/F_Notify.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/bases/pesquisas_globais.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>

namespace F_Notify {

using korvel::TQuery;
using korvel::Variant;
using namespace korvel::ui;
using namespace U_Notificacoes;

namespace {

// The same text as kDataBase in F_Notify.cpp, which is local to that file; a change of database
// has to be made in both.
const QString kDataBaseTela = QStringLiteral("Data_Base");
// Positions of the grid columns. The header labels in montaTela follow the same order, and the
// rest of the screen code reads cells through these names, so a new column changes both.
enum Coluna { colSelecionado, colCodigo, colRazao, colEmail };

// The position is relative to pai, so a label inside a panel counts from the panel's corner.
TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, 200, 16);
    return l;
}

TButton* botao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int largura)
{
    auto* b = new TButton(pai);
    b->setObjectName(nome);
    b->SetCaption(texto);
    b->SetBounds(x, y, largura, 25);
    return b;
}

} // namespace

// Creates the controls at fixed positions and connects their events. It runs once, from the
// constructor, and leaves the grid, the sender list and the attachments empty:
// gerenciarNotificacoes fills the first two and FormShow the last.
void TF_Notify::montaTela()
{
    resize(780, 662);
    btnEnviar = korvel::framework::AddToolbarButton(ToolBar1, QStringLiteral("btnEnviar"), QStringLiteral("&Enviar"),
                                                    QStringLiteral("Enviar Notificação"));
    btnEnviar->OnClick = [this](QObject* s) { btnEnviarClick(s); };

    rotulo(this, QStringLiteral("Remetente"), 10, 56);
    cmbRemetente = new TComboBox(this);
    cmbRemetente->setObjectName(QStringLiteral("cmbRemetente"));
    cmbRemetente->SetBounds(80, 52, 400, 24);

    auto* grupo = new TGroupBox(this);
    grupo->setObjectName(QStringLiteral("gbDestinatarios"));
    grupo->SetCaption(QStringLiteral("Destinatários"));
    grupo->SetBounds(8, 82, 764, 170);
    // The grid and its four buttons are children of the group box, so their coordinates count from
    // its corner: the grid ends at 8 + 620 = 628 and the buttons start at 636.
    gridDestinatarios = new QTableWidget(0, 4, grupo);
    gridDestinatarios->setObjectName(QStringLiteral("gridDestinatarios"));
    gridDestinatarios->setGeometry(8, 20, 620, 142);
    gridDestinatarios->setHorizontalHeaderLabels({QString(), QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("e-mail")});
    gridDestinatarios->verticalHeader()->hide();
    gridDestinatarios->setColumnWidth(colSelecionado, 28);
    gridDestinatarios->setColumnWidth(colCodigo, 70);
    gridDestinatarios->setColumnWidth(colRazao, 230);
    gridDestinatarios->horizontalHeader()->setStretchLastSection(true);
    btnEmailDestinatario = botao(grupo, QStringLiteral("btnEmailDestinatario"), QStringLiteral("e-mail..."), 636, 20, 120);
    b_SelecionarTodos = botao(grupo, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), 636, 50, 120);
    b_DesmarcarTodos = botao(grupo, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 636, 80, 120);
    b_InverterSelecao = botao(grupo, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), 636, 110, 120);

    rotulo(this, QStringLiteral("Assunto"), 10, 262);
    edtAssunto = new TEdit(this);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    edtAssunto->SetBounds(80, 258, 560, 24);
    btnLocalizarAssunto = botao(this, QStringLiteral("btnLocalizarAssunto"), QStringLiteral("..."), 646, 258, 30);
    btnLocalizarAssunto->SetHint(QStringLiteral("Selecionar o Assunto"));

    rotulo(this, QStringLiteral("Mensagem"), 10, 288);
    meMensagens = new TMemo(this);
    meMensagens->setObjectName(QStringLiteral("meMensagens"));
    meMensagens->SetBounds(8, 306, 764, 248);

    pnlAnexo = new TPanel(this);
    pnlAnexo->setObjectName(QStringLiteral("pnlAnexo"));
    pnlAnexo->SetCaption(QString());
    pnlAnexo->SetBounds(8, 558, 764, 76);
    rotulo(pnlAnexo, QStringLiteral("Anexo"), 4, 2);
    lvAnexos = new QTreeWidget(pnlAnexo);
    lvAnexos->setObjectName(QStringLiteral("lvAnexos"));
    lvAnexos->setGeometry(4, 18, 620, 56);
    lvAnexos->setHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Tamanho")});
    lvAnexos->setRootIsDecorated(false);
    lvAnexos->setColumnWidth(0, 460);
    btnAnexarArquivo = botao(pnlAnexo, QStringLiteral("btnAnexarArquivo"), QStringLiteral("Anexar Arquivo"), 632, 18, 126);
    btnRemoverAnexo = botao(pnlAnexo, QStringLiteral("btnRemoverAnexo"), QStringLiteral("Remover Anexo"), 632, 48, 126);

    btnEmailDestinatario->OnClick = [this](QObject* s) { btnEmailDestinatarioClick(s); };
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };
    btnLocalizarAssunto->OnClick = [this](QObject* s) { btnLocalizarAssuntoClick(s); };
    btnAnexarArquivo->OnClick = [this](QObject* s) { btnAnexarArquivoClick(s); };
    btnRemoverAnexo->OnClick = [this](QObject* s) { btnRemoverAnexoClick(s); };
    // The slot drops the item that the signal carries; lvAnexosDblClick takes the tree's current
    // item instead.
    QObject::connect(lvAnexos, &QTreeWidget::itemDoubleClicked, this, [this] { lvAnexosDblClick(lvAnexos); });
    OnShow = [this](QObject* s) { FormShow(s); };
}

// Gives the address type that belongs to the process, and an empty text for a process other than 1
// or 2. Callers treat empty in their own way: the grid starts without addresses, the address
// search is not narrowed, and gravarEmailsEntidade falls back to "PE".
QString TF_Notify::tipoEmailDoProcesso() const
{
    if (idProcesso == 1)
        return QStringLiteral("FI");
    if (idProcesso == 2)
        return QStringLiteral("CP");
    return QString();
}

// Prepares the composer for one process. Calling it again replaces the senders and the recipient
// rows, but leaves subject, message and listaAnexos as they are, so attachments added before or
// between calls are kept.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const QString& tabela, const TListaNomeada<TEntidade>& ListaEntidade,
                                      double vCodigoEmpresa, bool vExibiListaAnexos)
{
    // These fields come first because alimentarGridDestinatario reads idProcesso through
    // tipoEmailDoProcesso, and alimentarListaNotificacoes later copies all three into each
    // notification.
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexo->setVisible(vExibiListaAnexos);
    // With the panel shown the memo ends at 306 + 248 = 554, just above the panel's top at 558;
    // with it hidden the memo takes a greater height.
    meMensagens->SetBounds(8, 306, 764, vExibiListaAnexos ? 248 : 378);
    gridDestinatarios->setRowCount(0);

    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    TQuery remetentes(nullptr);
    remetentes.SetDatabaseName(kDataBaseTela);
    // The second column exists for the sort: the default sender of the process has 0 and the
    // addresses of the logged-in employee have 1. So the default, when there is one, is the first
    // item and the one preselected below. UNION ALL does not merge duplicates, so an address found
    // in both halves is listed twice.
    remetentes.SQL().Add(QStringLiteral("SELECT P.REMETENTE_DEFAULT, 0 ORDEM FROM KORVEL.PROCESSO_NOTIFICACAO P"));
    remetentes.SQL().Add(QStringLiteral(" WHERE P.ID_PROCESSO_NOTIFICACAO = :PROCESSO AND P.REMETENTE_DEFAULT IS NOT NULL"));
    remetentes.SQL().Add(QStringLiteral("UNION ALL"));
    remetentes.SQL().Add(QStringLiteral("SELECT EM.EMAIL, 1 FROM KORVEL_VEN.ENTIDADE_EMAIL EM, KORVEL_RH.FUNCIONARIO F"));
    // Both user names are trimmed, so padding in the column does not prevent the match.
    remetentes.SQL().Add(QStringLiteral(" WHERE EM.ID_ENTIDADE = F.ID_ENTIDADE AND TRIM(F.USERNAME) = TRIM(:USUARIO)"));
    remetentes.SQL().Add(QStringLiteral("ORDER BY 2"));
    remetentes.ParamByName(QStringLiteral("PROCESSO"))->SetAsFloat(idTipoProcesso);
    remetentes.ParamByName(QStringLiteral("USUARIO"))->SetAsString(usuario.trimmed());
    remetentes.Open();
    cmbRemetente->clear();
    for (; !remetentes.Eof(); remetentes.Next())
        cmbRemetente->addItem(remetentes.Fields(0)->AsString());
    if (cmbRemetente->count() > 0)
        cmbRemetente->setCurrentIndex(0);

    alimentarGridDestinatario(ListaEntidade);
    // The list is kept because the grid holds just the id and texts of each entity;
    // alimentarListaNotificacoes needs the entity itself, with its tags, when sending.
    ListaEntidades = ListaEntidade;
}

// Adds one row for each entity of the list that exists in the database, at the end of the grid. It
// does not clear older rows; gerenciarNotificacoes does that before calling it.
void TF_Notify::alimentarGridDestinatario(const TListaNomeada<TEntidade>& ListaEntidade)
{
    const QString tipo = tipoEmailDoProcesso();
    for (const auto& [id, entidade] : ListaEntidade) {
        TQuery q(nullptr);
        q.SetDatabaseName(kDataBaseTela);
        q.SQL().Add(QStringLiteral("SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME FROM KORVEL_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = :ID"));
        q.ParamByName(QStringLiteral("ID"))->SetAsString(id);
        q.Open();
        // An entity that is not found gets no row, so it cannot be selected or notified.
        if (q.IsEmpty())
            continue;
        QStringList enderecos;
        // Without an address type the cell starts empty, and the user has to type or search for an
        // address before this row passes the check.
        if (!tipo.isEmpty()) {
            TQuery em(nullptr);
            em.SetDatabaseName(kDataBaseTela);
            em.SQL().Add(QStringLiteral("SELECT EMAIL FROM KORVEL_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID AND TIPO_MAIL = :TIPO"));
            em.SQL().Add(QStringLiteral(" ORDER BY ID_ENTIDADE_EMAIL"));
            em.ParamByName(QStringLiteral("ID"))->SetAsString(id);
            em.ParamByName(QStringLiteral("TIPO"))->SetAsString(tipo);
            em.Open();
            for (; !em.Eof(); em.Next())
                enderecos << em.Fields(0)->AsString();
        }
        const int linha = gridDestinatarios->rowCount();
        gridDestinatarios->insertRow(linha);
        auto* marca = new QTableWidgetItem();
        // Without the editable flag the cell offers just its check box. Rows start checked, so
        // sending without touching the grid addresses everyone listed.
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Checked);
        // The entity id travels with the check box cell. Sending and the address search read it
        // from here, so it must stay on this column.
        marca->setData(Qt::UserRole, q.FieldByName(QStringLiteral("ID_ENTIDADE"))->AsFloat());
        gridDestinatarios->setItem(linha, colSelecionado, marca);
        // The table takes ownership of each item in setItem, so the items created here are not
        // deleted by hand.
        auto somenteLeitura = [](const QString& texto) {
            auto* item = new QTableWidgetItem(texto);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            return item;
        };
        gridDestinatarios->setItem(linha, colCodigo, somenteLeitura(q.FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsString()));
        gridDestinatarios->setItem(linha, colRazao, somenteLeitura(q.FieldByName(QStringLiteral("NOME"))->AsString()));
        // A plain item keeps Qt's default flags, which include editing, so this is the one column
        // where the user can type. Several addresses share the cell, separated by the ";" on which
        // validarListaDeEmail and gravarEmailsEntidade split.
        gridDestinatarios->setItem(linha, colEmail, new QTableWidgetItem(enderecos.join(QLatin1Char(';'))));
    }
}

// Adds an attachment to listaAnexos, or warns and gives false if the name is taken. The name is
// the key by which removal and opening find a file, so two files of equal name are refused even
// when they come from different folders or are meant for different entities. The visible list is
// not updated: the caller runs listarAnexos, or FormShow does it.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, const Variant& idEntidade)
{
    const QString nome = anexo.nomeArquivo.AsString();
    for (const auto& [chave, existente] : listaAnexos) {
        if (chave.compare(nome, Qt::CaseInsensitive) == 0) {
            MessageDlg(QStringLiteral("ATENÇÃO: O Arquivo \" ") + nome + QStringLiteral("\" já foi anexado. Por favor verifique."),
                       mtWarning, {mbOK});
            return false;
        }
    }
    // The list gets its own copy, so the caller's object is left unchanged and the id passed as a
    // parameter takes the place of the one it carried.
    auto copia = std::make_shared<TAnexo>(anexo);
    copia->idEntidade = idEntidade;
    listaAnexos.emplace_back(nome, copia);
    return true;
}

void TF_Notify::removerAnexo(const QString& arquivo)
{
    // Case is ignored, as in the duplicate test of adicionarAnexo. A name that is not in the list
    // changes nothing.
    std::erase_if(listaAnexos, [&](const auto& par) { return par.first.compare(arquivo, Qt::CaseInsensitive) == 0; });
}

// Rebuilds the visible list from listaAnexos. Clearing deletes the old items, so a pointer to one
// of them must not be used after this call.
void TF_Notify::listarAnexos()
{
    lvAnexos->clear();
    for (const auto& [nome, anexo] : listaAnexos)
        lvAnexos->addTopLevelItem(new QTreeWidgetItem({nome, anexo->tamanhoArquivo.AsString()}));
}

void TF_Notify::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Attachments may have been added before the form was shown, and adicionarAnexo does not touch
    // the visible list.
    listarAnexos();
}

// modo 1 checks the rows, 0 clears them and 2 inverts each one. With modo 2 a checked row makes
// the second test false and is cleared, while an unchecked one becomes checked.
void TF_Notify::marca(int modo)
{
    for (int i = 0; i < gridDestinatarios->rowCount(); ++i) {
        QTableWidgetItem* item = gridDestinatarios->item(i, colSelecionado);
        const bool marcado = modo == 1 || (modo == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }
}

void TF_Notify::b_SelecionarTodosClick(QObject*) { marca(1); }
void TF_Notify::b_DesmarcarTodosClick(QObject*) { marca(0); }
void TF_Notify::b_InverterSelecaoClick(QObject*) { marca(2); }

bool TF_Notify::existeDestinatarioSelecionado() const
{
    for (int i = 0; i < gridDestinatarios->rowCount(); ++i)
        if (gridDestinatarios->item(i, colSelecionado)->checkState() == Qt::Checked)
            return true;
    return false;
}

// Builds one notification for each checked row, with the same subject, message, sender and
// attachments in each. Nothing is validated or substituted here: tags are still in the texts, and
// notificar picks the attachments that belong to each recipient.
TListaNotificacoes TF_Notify::alimentarListaNotificacoes()
{
    TListaNotificacoes lista;
    for (int i = 0; i < gridDestinatarios->rowCount(); ++i) {
        if (gridDestinatarios->item(i, colSelecionado)->checkState() != Qt::Checked)
            continue;
        auto n = std::make_shared<TNotificacoes>();
        const double id = gridDestinatarios->item(i, colSelecionado)->data(Qt::UserRole).toDouble();
        n->assunto = edtAssunto->Text();
        n->mensagem = meMensagens->Text();
        n->remetente = cmbRemetente->currentText();
        n->destinatario = gridDestinatarios->item(i, colEmail)->text();
        n->tabela = vTabela;
        // The entity id becomes the key recorded with the notification, and gravarEmailsEntidade
        // uses the same value to find the owner of the addresses.
        n->chave = Variant(id);
        n->nome = gridDestinatarios->item(i, colRazao)->text();
        n->idProcesso = Variant(idProcesso);
        n->codigoEmpresa = Variant(codigoEmpresa);
        // The list is copied but its pointers are shared, so the notifications refer to the same
        // attachment objects as the form.
        n->ListaAnexos = listaAnexos;
        // The entity is found by comparing texts, so the keys of the list must be written the way
        // Variant turns the id into text. Without a match, n->Entidade stays as TNotificacoes
        // created it.
        for (const auto& [chave, entidade] : ListaEntidades)
            if (chave == Variant(id).AsString())
                n->Entidade = entidade;
        lista.push_back(n);
    }
    return lista;
}

// Remembers the addresses used, adding to each entity those it does not yet have under this type.
// Each insert commits by itself, so an address stays stored whatever happens to the notification
// afterwards.
void TF_Notify::gravarEmailsEntidade(const TListaNotificacoes& lista)
{
    const QString tipo = tipoEmailDoProcesso().isEmpty() ? QStringLiteral("PE") : tipoEmailDoProcesso();
    for (const auto& n : lista) {
        QString texto = n->destinatario.AsString();
        // Trimming removes line breaks at the ends of a piece but not inside it, so they are taken
        // out of the whole text first.
        texto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        for (const QString& parte : texto.split(QLatin1Char(';'))) {
            const QString endereco = parte.trimmed();
            // An empty piece, as left by two separators in a row, has nothing to store.
            if (endereco.isEmpty())
                continue;
            try {
                TQuery existe(nullptr);
                existe.SetDatabaseName(kDataBaseTela);
                existe.SQL().Add(QStringLiteral("SELECT COUNT(*) FROM KORVEL_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID"));
                // The comparison ignores case and outer blanks. An address repeated in the same
                // cell is stored once, because the second look already finds the committed row of
                // the first.
                existe.SQL().Add(QStringLiteral(" AND TIPO_MAIL = :TIPO AND UPPER(TRIM(EMAIL)) = UPPER(:EMAIL)"));
                existe.ParamByName(QStringLiteral("ID"))->SetValue(n->chave);
                existe.ParamByName(QStringLiteral("TIPO"))->SetAsString(tipo);
                existe.ParamByName(QStringLiteral("EMAIL"))->SetAsString(endereco);
                existe.Open();
                if (existe.Fields(0)->AsInteger() > 0)
                    continue;
                TQuery ins(nullptr);
                ins.SetDatabaseName(kDataBaseTela);
                ins.SQL().Add(QStringLiteral("BEGIN"));
                ins.SQL().Add(QStringLiteral("  INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"));
                ins.SQL().Add(QStringLiteral("  VALUES (KORVEL_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID, :TIPO, :EMAIL);"));
                ins.SQL().Add(QStringLiteral("  COMMIT;"));
                ins.SQL().Add(QStringLiteral("END;"));
                ins.ParamByName(QStringLiteral("ID"))->SetValue(n->chave);
                ins.ParamByName(QStringLiteral("TIPO"))->SetAsString(tipo);
                ins.ParamByName(QStringLiteral("EMAIL"))->SetAsString(endereco.toLower());
                ins.ExecSQL();
            } catch (const std::exception&) {
                // An address that cannot be stored does not stop the sending.
            }
        }
    }
}

// The order is confirmation, pending edit, selection, checks, storing of addresses, queue.
// Addresses are stored after validation, so one of invalid form is not added to the entity.
void TF_Notify::btnEnviarClick(QObject*)
{
    if (MessageDlg(QStringLiteral("Deseja Enviar as Notificações?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Without this, an address still open in the cell editor would be missing from the list built
    // below.
    gravarEdicaoPendente();
    if (!existeDestinatarioSelecionado()) {
        MessageDlg(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."), mtWarning, {mbOK});
        return;
    }
    try {
        const TListaNotificacoes lista = alimentarListaNotificacoes();
        // A failed check leaves the composer open with what was typed, to be corrected.
        if (!validarListaDeEmail(lista))
            return;
        gravarEmailsEntidade(lista);
        // No message is needed for false, since notificar has already shown each error.
        if (notificar(lista))
            ShowMessage(QStringLiteral("Notificações Geradas com Sucesso!"));
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Erro: ") + ExceptionMessage(e), mtWarning, {mbOK});
        return;
    }
    // Reached after notificar whatever it returned; the refusals above and an exception return
    // earlier and leave the composer as it is.
    B_Sair->Click();
}

// Attaches one file, the first if the dialog gives several. Cancelling, or a path that no longer
// exists, changes nothing.
void TF_Notify::btnAnexarArquivoClick(QObject*)
{
    FileDialogOptions opcoes;
    opcoes.Filter = QStringLiteral("*.*");
    QStringList arquivos;
    if (!OpenDialog(opcoes, arquivos) || arquivos.isEmpty())
        return;
    const QString caminho = arquivos.first();
    if (!QFileInfo::exists(caminho))
        return;
    TAnexo anexo;
    anexo.nomeArquivo = QFileInfo(caminho).fileName();
    // The full path is kept because notificar opens the file when sending, not now.
    anexo.caminhoArquivo = caminho;
    anexo.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
    // Zero as the entity id makes the file go to each selected recipient. A refused duplicate
    // leaves the visible list as it was.
    if (adicionarAnexo(anexo, Variant(0)))
        listarAnexos();
}

void TF_Notify::btnRemoverAnexoClick(QObject*)
{
    QTreeWidgetItem* item = lvAnexos->currentItem();
    if (!item)
        return;
    // The name is taken from the item before listarAnexos deletes it.
    removerAnexo(item->text(0));
    listarAnexos();
}

void TF_Notify::lvAnexosDblClick(QObject*)
{
    QTreeWidgetItem* item = lvAnexos->currentItem();
    if (!item)
        return;
    // An exact comparison is enough here, because listarAnexos copied the item's text from this
    // same key. The file opens in the program that the system associates with it.
    for (const auto& [nome, anexo] : listaAnexos)
        if (nome == item->text(0))
            QDesktopServices::openUrl(QUrl::fromLocalFile(anexo->caminhoArquivo.AsString()));
}

// Lets the user pick another stored address of the current row's entity and adds it to the cell.
// The row is the one with the current cell, whether its check box is set or not.
void TF_Notify::btnEmailDestinatarioClick(QObject*)
{
    // An open editor would hold text that the cell does not have yet, and the address chosen below
    // is joined to the cell's text.
    gravarEdicaoPendente();
    const int linha = gridDestinatarios->currentRow();
    // currentRow is -1 while no cell is current, for instance in an empty grid.
    if (linha < 0)
        return;
    const double entidade = gridDestinatarios->item(linha, colSelecionado)->data(Qt::UserRole).toDouble();
    QString sql = QStringLiteral("SELECT EMAIL \"Email\", TIPO_MAIL \"Tipo de Email\" FROM KORVEL_VEN.ENTIDADE_EMAIL"
                                 " WHERE ID_ENTIDADE = :ID_ENTIDADE");
    const QString tipo = tipoEmailDoProcesso();
    // Addresses of the process's own type were already placed in the cell when the grid was
    // filled, so the search offers the other types.
    if (!tipo.isEmpty())
        sql += QStringLiteral(" AND TIPO_MAIL <> :TIPO_MAIL");
    // When the condition is not added, the statement has no :TIPO_MAIL; the Null value makes
    // pesquisa skip a parameter that would not exist.
    const Variant escolhido = pesquisa(sql, {{QStringLiteral("ID_ENTIDADE"), Variant(entidade)},
                                             {QStringLiteral("TIPO_MAIL"), tipo.isEmpty() ? Variant() : Variant(tipo)}});
    if (escolhido.IsNull())
        return;
    QTableWidgetItem* celula = gridDestinatarios->item(linha, colEmail);
    const QString atual = celula->text();
    // A filled cell gets the address after a ";", a blank one is replaced, so no empty piece
    // appears in front that the check would refuse.
    celula->setText(atual.trimmed().isEmpty() ? escolhido.AsString() : atual + QLatin1Char(';') + escolhido.AsString());
}

// Takes subject and message from a stored text of the current process. The subject is replaced,
// while the message is added below what is already typed. Cancelling the search changes neither.
void TF_Notify::btnLocalizarAssuntoClick(QObject*)
{
    const Variant escolhido = pesquisa(QStringLiteral("SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\""
                                                      " FROM KORVEL.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO"),
                                       {{QStringLiteral("ID_PROCESSO"), Variant(idProcesso)}});
    if (escolhido.IsNull())
        return;
    // Written without decimals, so process 2 gives "ID_PROCESSO_NOTIFICACAO = 2".
    const QString doProcesso = QStringLiteral("ID_PROCESSO_NOTIFICACAO = %1").arg(idProcesso, 0, 'f', 0);
    Variant assunto, mensagem;
    // The search gives back just the first column, the code, so subject and message are each read
    // again by it.
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL.AUTO_TEXTO"), QStringLiteral("ASSUNTO"), QStringLiteral("ID_AUTO_TEXTO"),
                                  assunto, escolhido, doProcesso);
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL.AUTO_TEXTO"), QStringLiteral("MENSAGEM"), QStringLiteral("ID_AUTO_TEXTO"),
                                  mensagem, escolhido, doProcesso);
    edtAssunto->SetText(assunto.AsString());
    QStringList linhas = meMensagens->Lines();
    // Splitting an empty message still gives one empty piece, so a stored text without a message
    // adds one blank line.
    linhas += mensagem.AsString().split(QLatin1Char('\n'));
    meMensagens->SetLines(linhas);
}

// Relies on the shared search form, which the constructor creates if needed. Its query is shared
// as well, so each call closes it and replaces its statement first.
Variant TF_Notify::pesquisa(const QString& sql, const std::vector<std::pair<QString, Variant>>& valores)
{
    using korvel::framework::F_PesquisaGlobal2;
    TQuery* q = F_PesquisaGlobal2->Query;
    q->Close();
    // The values go in bound: the search keeps the parameters of the statement it wraps.
    q->SQL().SetText(sql);
    // The parameters come from the statement, so the text must be set before the values are bound.
    for (const auto& [nome, valor] : valores)
        if (!valor.IsNull())
            q->ParamByName(nome)->SetValue(valor);
    Variant resultado;
    F_PesquisaGlobal2->Open(sql, 1, resultado, korvel::framework::pgWordSearch, Variant(1), Variant(1));
    return resultado;
}

// An address being typed into the grid counts before anything reads the grid.
void TF_Notify::gravarEdicaoPendente()
{
    // The open cell editor is the viewport's visible child.
    QAbstractItemDelegate* delegado = gridDestinatarios->itemDelegate();
    // With no cell being edited there is no visible editor and the loop does nothing. Direct
    // children are enough, and going deeper would also reach the inner parts of an editor.
    for (QWidget* editor : gridDestinatarios->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (editor->isVisible()) {
            // Committing comes before closing, because it copies the editor's text into the cell;
            // closing alone would drop what was typed.
            emit delegado->commitData(editor);
            // NoHint closes the editor without opening another cell for editing.
            emit delegado->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
}

} // namespace F_Notify
