#include "platform/office/office.h"

#include "platform/core/exceptions.h"
#include "platform/core/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QFile>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace korvel::office {

// One XML part of the document, parsed.
struct ParteDocumento {
    std::string nome;
    pugi::xml_document doc;
    bool alterada = false;
};

namespace {

bool ehParagrafo(const char* nome, bool docx)
{
    if (docx)
        return std::strcmp(nome, "w:p") == 0;
    return std::strcmp(nome, "text:p") == 0 || std::strcmp(nome, "text:h") == 0;
}

// Text nodes grouped by the paragraph that holds them, in document order. In a .docx only the
// text runs (w:t) count: field codes and other texts are not the document's visible text.
void coletaParagrafos(pugi::xml_node no, bool docx, std::vector<pugi::xml_node>* atual,
                      std::vector<std::vector<pugi::xml_node>>& paragrafos)
{
    for (pugi::xml_node filho : no.children()) {
        if (filho.type() == pugi::node_pcdata) {
            if (atual && (!docx || std::strcmp(no.name(), "w:t") == 0))
                atual->push_back(filho);
        } else if (filho.type() == pugi::node_element) {
            if (ehParagrafo(filho.name(), docx)) {
                paragrafos.emplace_back();
                const size_t i = paragrafos.size() - 1;
                std::vector<pugi::xml_node> nos;
                coletaParagrafos(filho, docx, &nos, paragrafos);
                paragrafos[i] = std::move(nos);
            } else {
                coletaParagrafos(filho, docx, atual, paragrafos);
            }
        }
    }
}

QByteArray leEntrada(zip_t* z, const char* nome)
{
    zip_stat_t st;
    if (zip_stat(z, nome, 0, &st) != 0)
        return {};
    zip_file_t* f = zip_fopen(z, nome, 0);
    if (!f)
        return {};
    QByteArray dados(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t lidos = zip_fread(f, dados.data(), st.size);
    zip_fclose(f);
    if (lidos != zip_int64_t(st.size))
        throw Exception(QStringLiteral("Não foi possível ler a parte %1 do documento").arg(QString::fromUtf8(nome)));
    return dados;
}

QString saida(QProcess& p)
{
    return (QString::fromLocal8Bit(p.readAllStandardOutput()) + QLatin1Char(' ') + QString::fromLocal8Bit(p.readAllStandardError()))
        .trimmed();
}

} // namespace

struct TDocumentoOffice::Dados {
    QString arquivo;
    bool docx = false;
    std::vector<std::unique_ptr<ParteDocumento>> partes;
};

TDocumentoOffice::TDocumentoOffice(const QString& arquivo) : d_(std::make_unique<Dados>())
{
    d_->arquivo = arquivo;
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!z)
        throw Exception(QStringLiteral("O arquivo %1 não é um documento do Word (.docx) nem do OpenOffice (.odt).").arg(arquivo));
    std::vector<std::string> nomes;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string nome = zip_get_name(z, zip_uint64_t(i), 0);
        if (nome == "word/document.xml")
            d_->docx = true;
        const bool textoDocx = nome == "word/document.xml" || (nome.rfind("word/header", 0) == 0 && nome.ends_with(".xml"))
                               || (nome.rfind("word/footer", 0) == 0 && nome.ends_with(".xml"));
        if (textoDocx || nome == "content.xml" || nome == "styles.xml")
            nomes.push_back(nome);
    }
    const bool odt = !d_->docx && std::find(nomes.begin(), nomes.end(), "content.xml") != nomes.end();
    if (!d_->docx && !odt) {
        zip_discard(z);
        throw Exception(QStringLiteral("O arquivo %1 não é um documento do Word (.docx) nem do OpenOffice (.odt).").arg(arquivo));
    }
    for (const std::string& nome : nomes) {
        if (d_->docx && nome == "styles.xml")
            continue;
        auto parte = std::make_unique<ParteDocumento>();
        parte->nome = nome;
        const QByteArray xml = leEntrada(z, nome.c_str());
        if (!parte->doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata)) {
            zip_discard(z);
            throw Exception(QStringLiteral("A parte %1 do documento %2 não é um XML válido.").arg(QString::fromStdString(nome), arquivo));
        }
        d_->partes.push_back(std::move(parte));
    }
    zip_discard(z);
}

TDocumentoOffice::~TDocumentoOffice() = default;

QString TDocumentoOffice::Tipo() const
{
    return d_->docx ? QStringLiteral("docx") : QStringLiteral("odt");
}

int TDocumentoOffice::Substitui(const QString& texto, const QString& valor)
{
    if (texto.isEmpty())
        return 0;
    int total = 0;
    for (auto& parte : d_->partes) {
        std::vector<std::vector<pugi::xml_node>> paragrafos;
        coletaParagrafos(parte->doc, d_->docx, nullptr, paragrafos);
        for (auto& nos : paragrafos) {
            std::vector<QString> textos;
            QString junto;
            for (pugi::xml_node no : nos) {
                textos.push_back(QString::fromUtf8(no.value()));
                junto += textos.back();
            }
            if (!junto.contains(texto))
                continue;
            std::vector<bool> mudou(nos.size(), false);
            qsizetype inicio = 0;
            while ((inicio = junto.indexOf(texto, inicio)) >= 0) {
                // The runs where the occurrence begins and ends, and the offsets inside them.
                const qsizetype fim = inicio + texto.size();
                qsizetype pos = 0;
                size_t i = 0, j = 0;
                qsizetype offI = 0, offJ = 0;
                bool achouI = false;
                for (size_t k = 0; k < textos.size(); ++k) {
                    const qsizetype tam = textos[k].size();
                    if (!achouI && inicio < pos + tam) {
                        i = k, offI = inicio - pos, achouI = true;
                    }
                    if (achouI && fim <= pos + tam) {
                        j = k, offJ = fim - pos;
                        break;
                    }
                    pos += tam;
                }
                if (i == j) {
                    textos[i] = textos[i].left(offI) + valor + textos[i].mid(offJ);
                } else {
                    textos[i] = textos[i].left(offI) + valor;
                    for (size_t k = i + 1; k < j; ++k)
                        textos[k].clear(), mudou[k] = true;
                    textos[j] = textos[j].mid(offJ);
                    mudou[j] = true;
                }
                mudou[i] = true;
                ++total;
                junto.clear();
                for (const QString& t : textos)
                    junto += t;
                inicio += valor.size();
            }
            for (size_t k = 0; k < nos.size(); ++k)
                if (mudou[k]) {
                    nos[k].set_value(textos[k].toUtf8().constData());
                    // Word drops leading and trailing blanks of a run unless told to keep them.
                    if (d_->docx && !nos[k].parent().attribute("xml:space"))
                        nos[k].parent().append_attribute("xml:space") = "preserve";
                    parte->alterada = true;
                }
        }
    }
    return total;
}

QString TDocumentoOffice::Texto() const
{
    QStringList linhas;
    for (const auto& parte : d_->partes) {
        std::vector<std::vector<pugi::xml_node>> paragrafos;
        coletaParagrafos(parte->doc, d_->docx, nullptr, paragrafos);
        for (const auto& nos : paragrafos) {
            QString linha;
            for (pugi::xml_node no : nos)
                linha += QString::fromUtf8(no.value());
            linhas << linha;
        }
    }
    return linhas.join(QLatin1Char('\n'));
}

void TDocumentoOffice::Grava()
{
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(d_->arquivo).constData(), 0, &erro);
    if (!z)
        throw Exception(QStringLiteral("Não foi possível gravar o documento %1").arg(d_->arquivo));
    for (const auto& parte : d_->partes) {
        if (!parte->alterada)
            continue;
        std::ostringstream out;
        parte->doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        const std::string xml = out.str();
        void* copia = std::malloc(xml.size());
        std::memcpy(copia, xml.data(), xml.size());
        zip_source_t* fonte = zip_source_buffer(z, copia, xml.size(), 1);
        const zip_int64_t indice = zip_name_locate(z, parte->nome.c_str(), 0);
        if (!fonte || indice < 0 || zip_file_replace(z, zip_uint64_t(indice), fonte, 0) != 0) {
            if (fonte)
                zip_source_free(fonte);
            zip_discard(z);
            throw Exception(QStringLiteral("Não foi possível gravar o documento %1").arg(d_->arquivo));
        }
    }
    if (zip_close(z) != 0) {
        const QString msg = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        throw Exception(QStringLiteral("Não foi possível gravar o documento %1: %2").arg(d_->arquivo, msg));
    }
    for (const auto& parte : d_->partes)
        parte->alterada = false;
}

QString ProgramaOffice()
{
    const QString configurado = InstallationSetting(QStringLiteral("SOFFICE"));
    if (!configurado.isEmpty())
        return configurado;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString ConvertePDF(const QString& arquivo, const QString& pasta, int limiteMs)
{
    const QString programa = ProgramaOffice();
    if (programa.isEmpty())
        throw Exception(QStringLiteral("O LibreOffice não está instalado: não é possível converter o documento em PDF."));
    // A profile of its own, so a suite the user has open does not take the conversion over; it is
    // kept for the program's later conversions and removed when the program ends.
    static const std::unique_ptr<QTemporaryDir> pastaPerfil = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvel-soffice-XXXXXX"));
    const QString perfil = pastaPerfil->path();
    QProcess p;
    p.start(programa, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString(), QStringLiteral("--headless"),
                       QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), pasta,
                       arquivo});
    if (!p.waitForStarted(10000))
        throw Exception(QStringLiteral("Não foi possível iniciar o LibreOffice (%1).").arg(programa));
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished(2000);
        throw Exception(QStringLiteral("O LibreOffice não converteu o documento %1 em %2 segundos.").arg(arquivo).arg(limiteMs / 1000));
    }
    const QString pdf = QDir(pasta).filePath(QFileInfo(arquivo).completeBaseName() + QStringLiteral(".pdf"));
    if (p.exitCode() != 0 || !QFileInfo::exists(pdf))
        throw Exception(QStringLiteral("O LibreOffice não converteu o documento %1: %2").arg(arquivo, saida(p)));
    return pdf;
}

QString ImprimeArquivo(const QString& arquivo, const QString& impressora, int copias, const QStringList& opcoes)
{
    QStringList args;
    if (!impressora.isEmpty())
        args << QStringLiteral("-d") << impressora;
    args << QStringLiteral("-n") << QString::number(std::max(1, copias));
    for (const QString& o : opcoes)
        args << QStringLiteral("-o") << o;
    args << QStringLiteral("--") << QFileInfo(arquivo).absoluteFilePath();
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(10000))
        throw Exception(QStringLiteral("Não foi possível enviar o documento ao gerenciador de impressão (lp)."));
    if (!lp.waitForFinished(60000) || lp.exitCode() != 0)
        throw Exception(QStringLiteral("Gerenciador de impressão: %1").arg(saida(lp)));
    // "request id is Fila-12 (1 file(s))"
    const QString resposta = QString::fromLocal8Bit(lp.readAllStandardOutput());
    const qsizetype p = resposta.indexOf(QLatin1String("request id is "));
    if (p < 0)
        return {};
    return resposta.mid(p + 14).section(QLatin1Char(' '), 0, 0).trimmed();
}

bool TrabalhoNaFila(const QString& impressora, const QString& trabalho)
{
    if (trabalho.isEmpty())
        return false;
    QStringList args{QStringLiteral("-o")};
    if (!impressora.isEmpty())
        args << impressora;
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), args);
    if (!lpstat.waitForStarted(5000) || !lpstat.waitForFinished(10000))
        return false;
    const QStringList linhas = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& l : linhas)
        if (l.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) == trabalho)
            return true;
    return false;
}

bool AguardaTrabalho(const QString& impressora, const QString& trabalho, int limiteMs)
{
    QElapsedTimer relogio;
    relogio.start();
    QThread::msleep(500);
    while (TrabalhoNaFila(impressora, trabalho)) {
        const qint64 resta = limiteMs - relogio.elapsed();
        if (resta <= 0)
            return false;
        QThread::msleep(ulong(std::min<qint64>(500, resta)));
    }
    return true;
}

} // namespace korvel::office
