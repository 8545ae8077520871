// The shipping data file of an invoice: the boxes read at the scanner, in the columns, order,
// masks and file format a customer agreed (text with ",", ";", "|" or fixed width, JSON, CSV),
// queued by e-mail to the customer's invoice addresses with the file attached.
#include "edoc/U_eDoc.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/files.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

using U_Rotinas_BD::NovaConsulta;

// The writers choose between number rules and text rules by the column's database type, not by its
// content. A text column that holds digits, or a date column, answers false and takes the text
// path.
bool numerico(TField* f)
{
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// A text that reads as a date as the workstation writes one: day/month/year, without a time.
bool leData(const QString& texto, TDateTime& data)
{
    // The shape is tested before the calendar: "05/03/2024 14:30" fails here because of its time,
    // while "31/02/2024" passes here and is refused by isValid. The output argument is written
    // only on success, so a caller must not read it after a false.
    static const QRegularExpression forma(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return false;
    const QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        return false;
    data = ToDateTime(d);
    return true;
}

// The edit-mask formatting of a text: each 0, 9, #, L, l, A, a, C or c of the mask takes the
// text's next character (a blank when the text is used up); any other mask character is written
// as it is, and a text character equal to it is taken with it. A ";" ends the mask's pattern.
QString aplicaMascara(const QString& mascara, const QString& texto)
{
    // A mask such as "000.000;1;_" is cut to "000.000" before it is walked.
    const QString padrao = mascara.section(QLatin1Char(';'), 0, 0);
    static const QString lugares = QStringLiteral("09#LlAaCc");
    QString saida;
    int i = 0;
    // Mask "99.999-99" with text "1234567" gives "12.345-67". Text that already carries the
    // punctuation, "12.345-67", gives the same, because each literal that matches is taken from
    // the text as well. The characters "!", ">" and "<" are dropped from the output and take
    // nothing from the text.
    for (QChar m : padrao) {
        if (lugares.contains(m)) {
            saida += i < texto.size() ? texto.at(i++) : QLatin1Char(' ');
        } else if (m != QLatin1Char('!') && m != QLatin1Char('>') && m != QLatin1Char('<')) {
            saida += m;
            if (i < texto.size() && texto.at(i) == m)
                ++i;
        }
    }
    // The result is as long as the mask's written characters: text left over once the mask ends is
    // cut, and "12" under "999" comes out as "12" and one blank.
    return saida;
}

// The writers pick a column's rules by how its title begins, in any letter case. The title comes
// from the layout's description, so renaming a field there can change how its value is written.
bool comeca(const QString& titulo, const char* prefixo) { return titulo.startsWith(QLatin1String(prefixo), Qt::CaseInsensitive); }

// A CSV field as RFC 4180 writes one: quoted, with its quotes doubled, when it holds the
// separator, a quote or a line break.
QString campoCSV(const QString& valor)
{
    if (!valor.contains(QLatin1Char(';')) && !valor.contains(QLatin1Char('"')) && !valor.contains(QLatin1Char('\n'))
        && !valor.contains(QLatin1Char('\r')))
        return valor;
    // The inner quotes are doubled before the outer ones are added, or the outer pair would be
    // doubled too. The value a;b"c becomes "a;b""c".
    QString v = valor;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The shipping file is read by the carrier's program: whole under its name, or not there at all.
void gravaTexto(const QString& arquivo, const QByteArray& conteudo)
{
    // A failed write is turned into an exception that leaves the writer, so
    // enviarArquivoExpedicaoEmail reaches its catch before any address is handled and no e-mail is
    // queued with a missing file.
    QString causa;
    if (!WriteFileWhole(arquivo, conteudo, causa))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo + QStringLiteral(": ") + causa);
}

} // namespace

// The database does the formatting, so the mask is an Oracle date format, unlike the masks handed
// to FormatDateTime. The value "05/03/2024 14:30:00" with the mask "HH24:MI" gives "14:30". A text
// that Oracle cannot read as a date raises an error, which goes up to the caller.
QString TF_eDoc::formatarDataMascara(const QString& valor, const QString& mascara)
{
    auto q = NovaConsulta(QStringLiteral("SELECT TO_CHAR(TO_DATE(:VALOR, 'DD/MM/YYYY HH24:MI:SS'), :MASCARA) FROM DUAL"));
    q->ParamByName(QStringLiteral("VALOR"))->SetAsString(valor);
    // A comma in the mask comes out as a dot: "HH24,MI" writes "14.30".
    q->ParamByName(QStringLiteral("MASCARA"))->SetAsString(QString(mascara).replace(QLatin1Char(','), QLatin1Char('.')));
    q->Open();
    return q->Fields(0)->AsString();
}

// Formats through Oracle with a dot as the decimal mark and puts the comma back at the end when
// the mask had one. For the mask "000000,00" and 1234.5 the query gets "000000.00" and returns
// "001234.50", and the caller receives "001234,50".
QString TF_eDoc::formatarNumeroMascara(const QString& mascara, const Variant& numero)
{
    QString m2 = mascara;
    m2.replace(QLatin1Char(','), QLatin1Char('.'));
    // The query puts its own FM in front of the mask, and LENGTH must count the mask without it,
    // so one written in the layout is taken out first.
    m2.remove(QStringLiteral("FM"));
    auto q = NovaConsulta(QStringLiteral("SELECT TRIM(LPAD(TO_CHAR(:VALOR, 'FM' || :MASCARA), LENGTH(TO_CHAR(:MASCARA)))) FROM DUAL"));
    TParam* valor = q->ParamByName(QStringLiteral("VALOR"));
    // A null variant is bound as null, not as zero. The file writers turn a null field into 0
    // before they call, so they get a formatted zero back.
    valor->SetAsFloat(numero.IsNull() ? 0 : numero.AsFloat());
    if (numero.IsNull())
        valor->Clear();
    q->ParamByName(QStringLiteral("MASCARA"))->SetAsString(m2);
    q->Open();
    QString r = q->Fields(0)->AsString();
    if (mascara.contains(QLatin1Char(',')))
        r.replace(QLatin1Char('.'), QLatin1Char(','));
    return r;
}

// Only the length of the format matters here, not its characters. With a format of five characters
// "ABC" gains two blanks and "ABCDEFG" is cut to "ABCDE". The result is both returned and left in
// the last argument, which is the one the file writers use.
QString TF_eDoc::preencherDireita(const QString& formato, const QString& valor, QString& resultado)
{
    auto q = NovaConsulta(QStringLiteral("SELECT RPAD(:VALOR, :TAMANHO) FROM DUAL"));
    // Oracle takes an empty string as null, and RPAD of null is null, so an empty value goes in as
    // one blank to come back as a full column of blanks. For the same reason the size is kept at 1
    // or more.
    q->ParamByName(QStringLiteral("VALOR"))->SetAsString(valor.isEmpty() ? QStringLiteral(" ") : valor);
    q->ParamByName(QStringLiteral("TAMANHO"))->SetAsInteger(qMax(1, int(formato.size())));
    q->Open();
    resultado = q->Fields(0)->AsString();
    return resultado;
}

// Gives the layout's format letter in upper case and without blanks, ready for the exact
// comparisons in enviarArquivoExpedicaoEmail. A layout that is not found gives an empty text, for
// which that method finds no file extension and stops.
QString TF_eDoc::retornaFormatoLayoutExpedicao(double idLayout, QString& formato)
{
    auto q = NovaConsulta(QStringLiteral("SELECT FORMATO FROM KORVEL_VEN.LAYOUT_ARQUIVO_EXP_REC WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :PARAMETRO"));
    q->ParamByName(QStringLiteral("PARAMETRO"))->SetAsFloat(idLayout);
    q->Open();
    formato = q->IsEmpty() ? QString() : q->Fields(0)->AsString().trimmed().toUpper();
    return formato;
}

namespace {

// The layout's field formats by position (1-based), as the layout registry numbers its fields.
QStringList formatosLayout(double idLayout)
{
    // The writers pair format i with data column i by position alone. This list and the field list
    // that enviarArquivoExpedicaoEmail builds its select from must therefore hold the same fields
    // in the same order; a field added, dropped or moved in one of them shifts the masks that
    // follow.
    auto q = NovaConsulta(QStringLiteral("SELECT C.CAMPO, C.FORMATO, C.ORDEM, C.DESCRICAO, D.PERMITE_EDICAO\n"
                                         "  FROM KORVEL_VEN.LAYOUT_EXP_REC_CAMPOS C, KORVEL_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D\n"
                                         " WHERE D.CAMPO = C.CAMPO\n"
                                         "   AND C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT\n"
                                         " ORDER BY C.ORDEM"));
    q->ParamByName(QStringLiteral("ID_LAYOUT"))->SetAsFloat(idLayout);
    q->Open();
    QStringList formatos;
    for (q->First(); !q->Eof(); q->Next())
        formatos << q->FieldByName(QStringLiteral("FORMATO"))->AsString();
    return formatos;
}

} // namespace

// Writes the text formats: "T" with commas, "P" with semicolons, "I" with bars and "F" with its
// columns run together. Each value is first turned into text by its column type, title and mask,
// then joined to the line by the rules of the format.
void TF_eDoc::gravarArquivoLayoutExpedicao(TQuery* dados, const QString& tipo, double idLayout, const QString& arquivo)
{
    const QStringList formatos = formatosLayout(idLayout);
    // "T" and "F" do not read this variable: the first writes its comma itself further down and
    // the second has no separator.
    const QChar separador = tipo == QLatin1String("P") ? QLatin1Char(';') : tipo == QLatin1String("I") ? QLatin1Char('|') : QLatin1Char(',');
    QByteArray saida;
    // An empty file is written first, so a path that cannot be written ends the run before a row
    // is formatted. The full content replaces it at the end.
    gravaTexto(arquivo, saida);
    const int n = dados->FieldCount();
    for (dados->First(); !dados->Eof(); dados->Next()) {
        QString linha;
        for (int i = 0; i < n; ++i) {
            TField* f = dados->Fields(i);
            const QString nome = f->DisplayLabel();
            // Noted before the value is formatted, so that when a mask or a conversion fails the
            // message in enviarArquivoExpedicaoEmail can name the column, as in "3 - Peso".
            vCampoExpedicaoAtual = QString::number(i + 1) + QStringLiteral(" - ") + nome;
            const QString F = i < formatos.size() ? formatos.at(i) : QString();
            QString x;
            // Works on x in place, so it must run after x has its value. A text that reads as a
            // date is written by the date format and never reaches the edit mask; fixed text keeps
            // its own characters even when they include a 9.
            auto dataOuMascara = [&](bool mascara) {
                TDateTime d;
                if (leData(x, d))
                    x = FormatDateTime(F, d);
                else if (mascara && F.contains(QLatin1Char('9')) && !comeca(nome, "Texto Fixo"))
                    x = aplicaMascara(F, x);
            };
            // A null number reads as 0, as a field's float does.
            const Variant numero = f->IsNull() ? Variant(0) : f->Value();
            // A null number depends on the first character of its mask: under "000" it is written
            // as "000", under "999" as a blank.
            if (numerico(f)) {
                x = formatarNumeroMascara(F, numero);
                if (f->IsNull() && F.startsWith(QLatin1Char('9')))
                    x = QStringLiteral(" ");
            } else if (tipo == QLatin1String("F") || (i == 0 && (tipo == QLatin1String("P") || tipo == QLatin1String("I")))) {
                if (comeca(nome, "Texto Fixo"))
                    x = F;
                else if (comeca(nome, "Data"))
                    x = f->AsString();
                else if (nome.toUpper().contains(QLatin1String("HORA")))
                    x = formatarDataMascara(f->AsString(), F);
                else if (F.startsWith(QLatin1Char('0')) || F.startsWith(QLatin1Char('9')))
                    x = formatarNumeroMascara(F, f->IsNull() ? Variant(0) : f->Value());
                else
                    preencherDireita(F, f->AsString(), x);
                // A text "123" under "99999" is first formatted as the number "123" and then,
                // because the mask has a 9, filled to "123" and two blanks. Under "000000" it
                // stays "000123", since that mask has no 9.
                dataOuMascara(true);
            } else if (tipo == QLatin1String("P") || tipo == QLatin1String("I")) {
                // The separator inside a fixed text would split the line into one column too many,
                // so it becomes a blank: "A;B" is written as "A B" in a "P" file.
                if (comeca(nome, "Texto Fixo"))
                    x = QString(F).replace(separador, QLatin1Char(' '));
                else if (nome.toUpper().contains(QLatin1String("HORA")))
                    x = formatarDataMascara(f->AsString(), F);
                else if (comeca(nome, "Zeros"))
                    x = F;
                else
                    x = f->AsString().replace(QLatin1Char(','), QLatin1Char('.'));
                dataOuMascara(true);
                x = x.trimmed();
            } else {
                if (comeca(nome, "Texto Fixo") || comeca(nome, "Zeros"))
                    x = F;
                else if (nome.toUpper().contains(QLatin1String("HORA")))
                    x = formatarDataMascara(f->AsString(), F);
                else
                    x = f->AsString().replace(QLatin1Char(','), QLatin1Char('.'));
                // Here a value is changed only when it reads as a date; other text keeps its own
                // length, with no edit mask applied.
                dataOuMascara(false);
            }
            if (tipo == QLatin1String("F")) {
                // Nothing is trimmed, since the blanks at the end of a value hold the place of the
                // next column.
                linha += x;
            } else if (tipo == QLatin1String("T")) {
                // From the second column on, a comma in a value becomes a dot, so that there a
                // comma can only be a separator: 12.5 under "0000,00" is added as ",0012.50". The
                // number is formatted again at this point, so a null under "999" is written as 0
                // here and not as a blank.
                if (i == 0) {
                    linha += x.trimmed();
                } else {
                    // After the first column a number is the formatted number itself.
                    if (numerico(f))
                        x = formatarNumeroMascara(F, numero);
                    linha += QLatin1Char(',') + QString(x).replace(QLatin1Char(','), QLatin1Char('.'));
                }
            } else if (i == 0) {
                linha += x.trimmed();
            } else {
                // The separator is joined before the blanks are cut, so the loop always stops at
                // it. A value of blanks leaves just the separator, and the columns after it keep
                // their position.
                QString parte = separador + x;
                while (parte.endsWith(QLatin1Char(' ')))
                    parte.chop(1);
                linha += parte;
            }
        }
        saida += linha.toUtf8() + "\r\n";
    }
    // The file is replaced once, with all the rows. If a row fails earlier, the empty file from
    // the start is what remains.
    gravaTexto(arquivo, saida);
}

// The expedition file as JSON: one object per row, its pairs in the layout's order.
void TF_eDoc::gravarExpedicaoJson(TQuery* dados, const QStringList& formatos, const QString& arquivo)
{
    const int n = dados->FieldCount();
    // The pairs keep the layout's order, which a JSON object of Qt would not.
    QStringList objetos;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        QStringList pares;
        for (int i = 0; i < n; ++i) {
            TField* f = dados->Fields(i);
            const QString titulo = f->DisplayLabel();
            vCampoExpedicaoAtual = QString::number(i + 1) + QStringLiteral(" - ") + titulo;
            const QString M = i < formatos.size() ? formatos.at(i) : QString();
            QJsonValue valor;
            if (numerico(f)) {
                // A number goes out as a JSON number and its mask is not used; a null becomes 0.
                valor = f->IsNull() ? 0.0 : f->AsFloat();
            } else {
                // For text the mask serves fixed text, which is the mask itself, and values that
                // read as dates. Other text is written as the database gives it.
                QString v = comeca(titulo, "Texto Fixo") ? M : f->AsString();
                TDateTime d;
                if (leData(v, d))
                    v = FormatDateTime(M, d);
                valor = v;
            }
            // Qt writes an object with a single pair, so that titles and values get its quoting
            // and escaping, and the outer braces are then cut off: {"Peso":12.5} leaves
            // "Peso":12.5. Two columns with the same title both stay in the row, where a single
            // object would keep one.
            const QByteArray par = QJsonDocument(QJsonObject{{titulo, valor}}).toJson(QJsonDocument::Compact);
            pares << QString::fromUtf8(par.mid(1, par.size() - 2));
        }
        objetos << QLatin1Char('{') + pares.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // Without rows the file holds an empty array, [] and a line end.
    gravaTexto(arquivo, (QLatin1Char('[') + objetos.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8() + "\r\n");
}

// The expedition file as CSV: the titles, then one line per row, each value by its mask.
void TF_eDoc::gravarExpedicaoCsv(TQuery* dados, const QStringList& formatos, const QString& arquivo)
{
    const int n = dados->FieldCount();
    QStringList cabecalho;
    // The titles pass through the same quoting as the values, because a layout's description may
    // hold a semicolon too.
    for (int i = 0; i < n; ++i)
        cabecalho << campoCSV(dados->Fields(i)->DisplayLabel());
    QByteArray saida = cabecalho.join(QLatin1Char(';')).toUtf8() + "\r\n";
    for (dados->First(); !dados->Eof(); dados->Next()) {
        QStringList valores;
        for (int i = 0; i < n; ++i) {
            TField* f = dados->Fields(i);
            const QString titulo = f->DisplayLabel();
            vCampoExpedicaoAtual = QString::number(i + 1) + QStringLiteral(" - ") + titulo;
            const QString M = i < formatos.size() ? formatos.at(i) : QString();
            QString v;
            if (numerico(f)) {
                v = formatarNumeroMascara(M, f->IsNull() ? Variant(0) : f->Value());
                // This blank is not trimmed, unlike the text values below: a null number under a
                // mask that starts with 9 leaves a cell with one blank.
                if (f->IsNull() && M.startsWith(QLatin1Char('9')))
                    v = QStringLiteral(" ");
            } else {
                // The text rules are those of the fixed-width file, but the trim that follows
                // takes the padding away and leaves only the cut. With a mask of five characters
                // "ABCDEFG" becomes "ABCDE" and "AB" stays "AB".
                if (comeca(titulo, "Texto Fixo"))
                    v = M;
                else if (comeca(titulo, "Data"))
                    v = f->AsString();
                else if (titulo.toUpper().contains(QLatin1String("HORA")))
                    v = formatarDataMascara(f->AsString(), M);
                else if (M.startsWith(QLatin1Char('0')) || M.startsWith(QLatin1Char('9')))
                    v = formatarNumeroMascara(M, f->IsNull() ? Variant(0) : f->Value());
                else
                    preencherDireita(M, f->AsString(), v);
                TDateTime d;
                if (leData(v, d))
                    v = FormatDateTime(M, d);
                else if (M.contains(QLatin1Char('9')) && !comeca(titulo, "Texto Fixo"))
                    v = aplicaMascara(M, v);
                v = v.trimmed();
            }
            // Quoting comes last, after the mask and the trim, so that neither can touch the
            // quotes it adds.
            valores << campoCSV(v);
        }
        saida += valores.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    gravaTexto(arquivo, saida);
}

// Handles one invoice from the select to the queued e-mails. The caller must pass the field list
// open, not empty and on its first row, because the loop below starts from the current row.
// Failures are logged in red and not thrown, so the caller goes on to its next invoice.
void TF_eDoc::enviarArquivoExpedicaoEmail(TQuery* campos, const QString& numeroNota, double empresa, const QString&, double idLayout,
                                          double idNotaFiscal, double idEntidade)
{
    // The grouping removes repeated addresses, so an address registered twice gets one e-mail.
    auto emails = NovaConsulta(QStringLiteral("SELECT e.id_entidade, e.email, e.tipo_mail\n"
                                              "  FROM KORVEL_VEN.entidade_email e\n"
                                              " WHERE e.tipo_mail = 'FA'\n"
                                              "   AND e.id_entidade = :id_entidade\n"
                                              " GROUP BY e.id_entidade, e.email, e.tipo_mail"));
    emails->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(idEntidade);
    // Besides logging, it clears the flag that enviarArquivosExpedicao tests before it announces
    // the end of the sending.
    auto vermelho = [this](const QString& texto) {
        FcontrolaExibicaoMSGExpedicao = 0;
        exibirLog(texto, QColor(Qt::red));
    };
    // QTemporaryDir deletes its folder with what is in it when destroyed, so a file left by a
    // failed writer goes too, whichever way the method ends.
    std::unique_ptr<QTemporaryDir> pasta;
    try {
        emails->Open();
        // The select list takes only fields of the catalogue, each under a generated alias; the
        // layout's titles stay on this side and never reach the statement's text.
        QSet<QString> catalogo;
        {
            auto c = NovaConsulta(QStringLiteral("SELECT CAMPO FROM KORVEL_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP"));
            c->Open();
            for (c->First(); !c->Eof(); c->Next())
                catalogo.insert(c->Fields(0)->AsString().trimmed().toUpper());
        }
        // A column name cannot be a bind parameter and has to stand in the statement's text, so it
        // must both be in the catalogue and have the form of a plain name: a letter and up to 29
        // more letters, digits or underscores.
        static const QRegularExpression identificador(QStringLiteral("^[A-Z][A-Z0-9_]{0,29}$"));
        QStringList linhas{QStringLiteral("SELECT")};
        QStringList titulos;
        for (; !campos->Eof(); campos->Next()) {
            const QString campo = campos->FieldByName(QStringLiteral("CAMPO"))->AsString().trimmed().toUpper();
            const QString titulo = campos->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
            vCampoExpedicaoAtual = QString::number(titulos.size() + 1) + QStringLiteral(" - ") + titulo;
            if (!catalogo.contains(campo) || !identificador.match(campo).hasMatch())
                throw Exception(QStringLiteral("O campo ") + campo + QStringLiteral(" não está entre os campos disponíveis da expedição."));
            // Fields PESO and LOTE give "TMP.PESO AS C1" and ",TMP.LOTE AS C2". The numbered alias
            // lets a layout use the same field twice without two columns of one name.
            linhas << (titulos.isEmpty() ? QStringLiteral("  TMP.") : QStringLiteral(" ,TMP.")) + campo + QStringLiteral(" AS C")
                          + QString::number(titulos.size() + 1);
            titulos << titulo;
        }
        linhas << QStringLiteral("  FROM (SELECT V.*") << QStringLiteral("          FROM KORVEL_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC V")
               << QStringLiteral("         WHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) TMP");
        auto dados = NovaConsulta(linhas.join(QLatin1Char('\n')));
        dados->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(idNotaFiscal);
        dados->Open();
        // The query's own column names are just C1, C2 and so on. The writers need the layout's
        // titles here, both to choose each column's rules and to write the JSON names and the CSV
        // heading.
        for (int i = 0; i < titulos.size() && i < dados->FieldCount(); ++i)
            dados->Fields(i)->SetDisplayLabel(titulos.at(i));
        if (dados->IsEmpty()) {
            vermelho(QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para envio do "
                                    "Arquivo por E-mail!"));
            return;
        }

        FcontrolaExibicaoMSGExpedicao = 1;
        QString letra;
        retornaFormatoLayoutExpedicao(idLayout, letra);
        // QString finds an empty text inside any text, so the length test is what keeps a layout
        // without a format from being taken as ".txt". A letter outside the known ones gives no
        // extension and the method returns without a file.
        const QString extensao = letra == QLatin1String("J")   ? QStringLiteral(".json")
                                 : letra == QLatin1String("E") ? QStringLiteral(".csv")
                                 : QStringLiteral("TPFI").contains(letra) && letra.size() == 1 ? QStringLiteral(".txt")
                                                                                              : QString();
        if (extensao.isEmpty())
            return;
        // A folder of its own keeps the customer's file name without meeting another run's file.
        pasta = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("expedicao-XXXXXX")));
        if (!pasta->isValid())
            throw Exception(QStringLiteral("Não foi possível criar uma pasta temporária: ") + pasta->errorString());
        // This name is also what the customer sees, since the attachment is stored under the
        // file's name: invoice 123 in format "J" gives EXPEDICAO_NF123.json.
        const QString arquivo = pasta->filePath(QStringLiteral("EXPEDICAO_NF") + numeroNota.trimmed() + extensao);
        const QStringList formatos = formatosLayout(idLayout);
        if (letra == QLatin1String("J"))
            gravarExpedicaoJson(dados.get(), formatos, arquivo);
        else if (letra == QLatin1String("E"))
            gravarExpedicaoCsv(dados.get(), formatos, arquivo);
        else
            gravarArquivoLayoutExpedicao(dados.get(), letra, idLayout, arquivo);

        // Each address gets its own notification with its own copy of the file, which is read
        // again on every turn and so can be removed only after the loop. A failure while queuing
        // one is logged inside the call, and the loop goes on to the next address.
        for (emails->First(); !emails->Eof(); emails->Next())
            enviarEmailArquivoExpedicao(arquivo, emails->FieldByName(QStringLiteral("email"))->AsString(), empresa, numeroNota,
                                        QString::number(qint64(idNotaFiscal)));
        QFile::remove(arquivo);
        if (emails->IsEmpty())
            vermelho(QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento ")
                     + numeroNota + QStringLiteral("!"));
    } catch (const std::exception& e) {
        vermelho(QStringLiteral("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o "
                                "campo ")
                 + vCampoExpedicaoAtual + QStringLiteral(" com problema de formato.")
                 + QStringLiteral(" Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ") + ExceptionMessage(e));
    }
}

// Queues one e-mail by inserting a notification row and its attachment row; nothing is sent from
// here. The last argument is the invoice's id as text, which is stored as the notification's key
// and also used to find the order number.
void TF_eDoc::enviarEmailArquivoExpedicao(const QString& arquivo, const QString& destinatarios, double empresa, const QString&,
                                          const QString& chave)
{
    // The outer join keeps the text's row even when the process has no record, in which case the
    // sender comes back null.
    auto texto = NovaConsulta(QStringLiteral("SELECT AT.MENSAGEM, AT.ASSUNTO, PN.REMETENTE_DEFAULT\n"
                                             "  FROM KORVEL_VEN.PARAMETROS P, KORVEL.AUTO_TEXTO AT, KORVEL.PROCESSO_NOTIFICACAO PN\n"
                                             " WHERE AT.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL\n"
                                             "   AND PN.ID_PROCESSO_NOTIFICACAO (+) = AT.ID_PROCESSO_NOTIFICACAO\n"
                                             "   AND AT.ID_PROCESSO_NOTIFICACAO = 7\n"
                                             "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    texto->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresa);
    texto->Open();
    // Kept in a member because enviarArquivosExpedicao reads it after its loop: without a
    // configured text the closing message is not shown.
    vExisteAutoTexto = !texto->IsEmpty();
    if (!vExisteAutoTexto) {
        exibirLog(QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! Por favor, "
                                 "verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!"),
                  QColor(Qt::red));
        return;
    }
    // The order of the shipment list's current row, else the invoice's own order.
    QString pedido;
    // The shipment query may be closed, empty or lack this column, so all three are tested before
    // the field is read.
    if (Q_Romaneio->Active() && !Q_Romaneio->IsEmpty() && Q_Romaneio->FindField(QStringLiteral("numero_pedido")))
        pedido = Q_Romaneio->FieldByName(QStringLiteral("numero_pedido"))->AsString();
    else {
        // MAX returns one row even when the invoice has no order, so the field can be read without
        // an empty test. With several orders the highest number is used.
        auto p = NovaConsulta(QStringLiteral("SELECT MAX(S.SEQUENCIAL_PEDIDO) FROM KORVEL_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = :ID"));
        p->ParamByName(QStringLiteral("ID"))->SetAsFloat(chave.toDouble());
        p->Open();
        pedido = p->Fields(0)->AsString();
    }
    // The text is taken by value, so the replacement is made on a copy. The tag matches in any
    // letter case: "Pedido <numero_pedido>" with order 4521 becomes "Pedido 4521".
    auto substitui = [&](QString t) { return t.replace(QStringLiteral("<NUMERO_PEDIDO>"), pedido, Qt::CaseInsensitive); };
    const QString mensagem = substitui(texto->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
    const QString assunto = substitui(texto->FieldByName(QStringLiteral("ASSUNTO"))->AsString());
    const QString remetente = texto->FieldByName(QStringLiteral("REMETENTE_DEFAULT"))->AsString();

    // The e-mail and its attachment are queued together or not at all.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction is started and committed here only when none is open. Inside a caller's
    // transaction the rows wait for the caller's commit.
    const bool propria = db && !db->InTransaction();
    try {
        // The file is read in full before the transaction starts, so an unreadable file fails
        // before a sequence number is taken or a row inserted.
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ") + f.errorString());
        const QByteArray anexo = f.readAll();
        f.close();
        if (propria)
            db->StartTransaction();
        // The id is drawn before the insert because the attachment row must carry the same number.
        const double id = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_NOTIFICACAO"));
        auto n = NovaConsulta(QStringLiteral(
            "INSERT INTO KORVEL.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE,\n"
            "                                DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
            "VALUES (:ID, 7, SYSDATE, TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, 'KORVEL_NFE.NOTA_FISCAL', :CHAVE,\n"
            "        :EMPRESA)"));
        n->ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
        n->ParamByName(QStringLiteral("REMETENTE"))->SetAsString(remetente);
        n->ParamByName(QStringLiteral("DESTINATARIO"))->SetAsString(destinatarios);
        n->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(assunto);
        n->ParamByName(QStringLiteral("MENSAGEM"))->SetAsString(mensagem);
        n->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
        n->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
        n->ExecSQL();
        auto a = NovaConsulta(QStringLiteral("INSERT INTO KORVEL.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)\n"
                                             "VALUES (:ID_ANEXO, :ID, :ANEXO, :NOME)"));
        a->ParamByName(QStringLiteral("ID_ANEXO"))->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_NOTIFICACAO_ANEXO")));
        a->ParamByName(QStringLiteral("ID"))->SetAsFloat(id);
        a->ParamByName(QStringLiteral("ANEXO"))->SetAsBlob(anexo);
        // Only the file's name is stored, without the temporary folder's path.
        a->ParamByName(QStringLiteral("NOME"))->SetAsString(QFileInfo(arquivo).fileName());
        a->ExecSQL();
        if (propria)
            db->Commit();
    } catch (const std::exception& e) {
        if (db && db->InTransaction())
            db->Rollback();
        // The error ends here as a log line, which lets the caller's loop go on with the remaining
        // addresses.
        exibirLog(QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ") + ExceptionMessage(e),
                  QColor(Qt::red));
    }
}

// Walks the invoices from the first and sends the file for those whose customer has the option on
// and a layout that is active and of the shipping type. An invoice whose customer is not found,
// has the option off or has no layout is passed over without a message.
void TF_eDoc::enviarArquivosExpedicao(TQuery* query)
{
    // Makes the two opening messages appear once, at the first invoice that qualifies, and not at
    // all when none does.
    bool configurado = false;
    for (query->First(); !query->Eof(); query->Next()) {
        FcontrolaExibicaoMSGExpedicao = 0;
        const double entidade = query->FieldByName(QStringLiteral("id_entidade_dest"))->AsFloat();
        auto cliente = NovaConsulta(QStringLiteral("SELECT NVL(C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, 0) ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, C.ID_LAYOUT_ARQUIVO_EXP_REC\n"
                                                   "  FROM KORVEL_FIN.CLIENTE C\n"
                                                   " WHERE C.ID_ENTIDADE = :ID_ENTIDADE_DEST"));
        cliente->ParamByName(QStringLiteral("ID_ENTIDADE_DEST"))->SetAsFloat(entidade);
        cliente->Open();
        if (cliente->IsEmpty())
            continue;
        const Variant layout = cliente->FieldByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->Value();
        // The layout is checked before the e-mail option, so an inactive or wrong layout is
        // reported even for a customer whose option is off.
        if (!layout.IsNull()) {
            // The CASE has no ELSE, so a good layout gives null, read as an empty text that
            // matches neither test below. A layout that is both inactive and of another type is
            // reported as inactive, since that test comes first.
            auto verifica = NovaConsulta(QStringLiteral("SELECT CASE WHEN NVL(L.ATIVO, 0) = 0 THEN 'A' WHEN NVL(L.EXPEDICAO, 0) = 0 THEN 'B' END\n"
                                                        "  FROM KORVEL_VEN.LAYOUT_ARQUIVO_EXP_REC L\n"
                                                        " WHERE L.ID_LAYOUT_ARQUIVO_EXP_REC = :id_layout_parameto"));
            verifica->ParamByName(QStringLiteral("id_layout_parameto"))->SetAsFloat(layout.AsFloat());
            verifica->Open();
            const QString situacao = verifica->IsEmpty() ? QString() : verifica->Fields(0)->AsString();
            const QString inicio = QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + layout.AsString()
                                   + QStringLiteral(" parametrizado nas Preferências do Cliente ") + QString::number(qint64(entidade));
            if (situacao == QLatin1String("A")) {
                exibirLog(inicio + QStringLiteral(" não está Ativo."), QColor(Qt::red));
                continue;
            }
            if (situacao == QLatin1String("B")) {
                exibirLog(inicio + QStringLiteral(" não é do tipo Expedição."), QColor(Qt::red));
                continue;
            }
        }
        if (cliente->FieldByName(QStringLiteral("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL"))->AsInteger() != 1 || layout.IsNull())
            continue;
        if (!configurado) {
            exibirLog(QStringLiteral("Configurando Layout Da Expedição para envio de email..."), QColor(Qt::black));
            exibirLog(QStringLiteral("Carregando parâmetros..."), QColor(Qt::black));
            configurado = true;
        }
        // The query is closed and opened again to take the new layout's id, which also leaves it
        // on its first row, as enviarArquivoExpedicaoEmail needs. A layout without fields is
        // skipped, because it would give a select with no columns.
        Q_LayoutArquivoCampos->Close();
        Q_LayoutArquivoCampos->ParamByName(QStringLiteral("ID_LAYOUT_ARQUIVO_EXP_REC"))->SetAsFloat(layout.AsFloat());
        Q_LayoutArquivoCampos->Open();
        if (!Q_LayoutArquivoCampos->IsEmpty())
            enviarArquivoExpedicaoEmail(Q_LayoutArquivoCampos, query->FieldByName(QStringLiteral("numero_documento"))->AsString(),
                                        query->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat(),
                                        query->FieldByName(QStringLiteral("nome_dest"))->AsString(), layout.AsFloat(),
                                        query->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat(), entidade);
    }
    // The first flag is cleared at the start of each row and set again once an invoice has data to
    // write, so after the loop it tells how the last row ended.
    if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
        exibirLog(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), QColor(Qt::darkGreen));
}

} // namespace korvel::edoc
