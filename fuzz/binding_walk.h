#pragma once
// Reads every member of every element a bound document holds, absent ones too (the reads create
// them, as the readers' documents do), and every list item; then the document's text.
#include <QString>
#include <QStringList>

#define KFW(kind, ...) KFW_##kind(__VA_ARGS__)
#define KFW_Attr(n) Sink(x->Get_##n());
#define KFW_Text(n) Sink(x->Get_##n());
#define KFW_Node(n, T) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n))) Walk(x->Get_##n());
#define KFW_NodeNS(n, T, ns) \
    if (x->ChildNodes()->FindNode(QStringLiteral(#n), QStringLiteral(ns))) Walk(x->Get_##n());
#define KFW_List(n, Item, F)                        \
    for (int i = 0; i < x->Get_##n()->Count(); ++i) \
        Walk(x->Get_##n()->Get_Item(i));
#define KFW_TextList(n, L, F)                       \
    for (int i = 0; i < x->Get_##n()->Count(); ++i) \
        Sink(x->Get_##n()->Get_Item(i));
#define KFW_DECLARE(U, Name) void Walk(const ::korvel::Ref<IXML##Name>& x);
#define KFW_DEFINE(U, Name) \
    void Walk(const ::korvel::Ref<IXML##Name>& x) { U##_##Name(KFW) }

namespace fuzzwalk {
inline QStringList gRead;  // every value the walk read, in order
inline void Sink(const QString& s) { gRead << s; }
}  // namespace fuzzwalk
