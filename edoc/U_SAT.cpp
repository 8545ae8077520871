// The CF-e SAT client of a sales point and its data form.
#include "edoc/U_SAT.h"

#include <QHash>

namespace korvel::edoc {

QString TF_SAT::ReplaceCaracteres(const QString& valor)
{
    static const QHash<QChar, QChar> tabela = [] {
        QHash<QChar, QChar> t;
        const std::pair<const char16_t*, char16_t> grupos[] = {
            {u"áàâã", u'a'}, {u"éèêë", u'e'}, {u"íìî", u'i'}, {u"óòôõ", u'o'}, {u"úùûü", u'u'}, {u"ç", u'c'},
            {u"ÁÀÂÃ", u'A'}, {u"ÉÈÊË", u'E'}, {u"ÍÌÎ", u'I'}, {u"ÓÒÔÕ", u'O'}, {u"ÚÙÛÜ", u'U'}, {u"Ç", u'C'},
            {u"ºª", u'.'},
        };
        for (const auto& [letras, alvo] : grupos)
            for (const char16_t* c = letras; *c; ++c)
                t.insert(QChar(*c), QChar(alvo));
        return t;
    }();
    QString saida = valor;
    for (QChar& c : saida)
        c = tabela.value(c, c);
    return saida;
}

} // namespace korvel::edoc
