// Table pass 3 (no include guard): the data. Each table line becomes one descriptor; the member
// lines of a class become the rows of its member table.
#define SOAP_FLAGS_ON (::korvel::net::soap::kOptional | ::korvel::net::soap::kNillable)
// The letters a table line gives as F are pasted onto SOAP_FLAGS_ by SOAP_ROW_, so a new
// combination of letters needs its own define here.
#define SOAP_FLAGS_O ::korvel::net::soap::kOptional
#define SOAP_FLAGS_N ::korvel::net::soap::kNillable
#define SOAP_FLAGS_R 0
// U: the member's element is unqualified; M: a list member travels as one element per item.
#define SOAP_FLAGS_OU (::korvel::net::soap::kOptional | ::korvel::net::soap::kUnqualified)
#define SOAP_FLAGS_ONMU \
    (::korvel::net::soap::kOptional | ::korvel::net::soap::kNillable | ::korvel::net::soap::kUnbounded | \
     ::korvel::net::soap::kUnqualified)
// The enumerators become one string: a list of A, B is stored as "A, B", in the order in which the
// declaration pass numbers them.
#define SOAP_ENUM(Name, Xml, Ns, ...) \
    const ::korvel::net::soap::EnumInfo Name##_Info{#Name, Xml, Ns, #__VA_ARGS__};
#define SOAP_ARRAY(Name, Item, Xml, Ns, ItemXml) \
    const ::korvel::net::soap::ArrayInfo Name##_Info{#Name, Xml, Ns, ::korvel::net::soap::Kind::Contract, &Item::kInfo, ItemXml};
#define SOAP_ARRAY_ENUM(Name, Item, Xml, Ns, ItemXml) \
    const ::korvel::net::soap::ArrayInfo Name##_Info{#Name, Xml, Ns, ::korvel::net::soap::Kind::Enumeration, &Item##_Info, ItemXml};
#define SOAP_ARRAY_SCALAR(Name, CppType, ItemKind, Xml, Ns, ItemXml) \
    const ::korvel::net::soap::ArrayInfo Name##_Info{#Name, Xml, Ns, ::korvel::net::soap::Kind::ItemKind, nullptr, ItemXml};
#define SOAP_ALIAS(Name, CppType, BaseKind, Xml, Ns) \
    const ::korvel::net::soap::AliasInfo Name##_Info{#Name, Xml, Ns, ::korvel::net::soap::Kind::BaseKind};
// Opens the member array, which stays open until SOAP_END or SOAP_END_ALONE, so only member lines
// may stand between. Xml and Ns are saved in statics because the closing macro is given just the
// class name.
#define SOAP_CLASS(Cls, Xml, Ns) \
    static const char* const Cls##_xml = Xml; \
    static const char* const Cls##_ns = Ns; \
    static ::korvel::net::soap::TRemotable* Cls##_create() { return new Cls; } \
    static const ::korvel::net::soap::MemberInfo Cls##_members[] = {
// Every member table ends in an empty row that is not counted, so that a contract may have none.
#define SOAP_CLASS_INFO_(Cls) \
    {}}; \
    static_assert(Cls::kCount_ == int(std::size(Cls##_members)) - 1, "member table and class differ"); \
    const ::korvel::net::soap::ClassInfo Cls::kInfo{#Cls, Cls##_xml, Cls##_ns, Cls##_members, \
        int(std::size(Cls##_members)) - 1, &Cls##_create, nullptr};
// The element class shares its base class's member table and XML name but has its own factory, and
// points to the base's descriptor. With three members the array has four rows, so the count is 3;
// the class's counter, say 10 at kFirst_ and 14 at kCount_, gives 14 - 10 - 1 = 3 as well, which
// the assertion compares.
#define SOAP_END(Cls, Elem) \
    SOAP_CLASS_INFO_(Cls) \
    static ::korvel::net::soap::TRemotable* Elem##_create() { return new Elem; } \
    const ::korvel::net::soap::ClassInfo Elem::kInfo{#Elem, Cls##_xml, Cls##_ns, Cls##_members, \
        int(std::size(Cls##_members)) - 1, &Elem##_create, &Cls::kInfo};
#define SOAP_END_ALONE(Cls) SOAP_CLASS_INFO_(Cls)
// A row's position must equal the accessor's k constant, which holds because both passes read the
// same table lines. The flags are narrowed to eight bits.
#define SOAP_ROW_(Name, K, F, Type, Item) \
    {#Name, ::korvel::net::soap::Kind::K, std::uint8_t(SOAP_FLAGS_##F), Type, Item},
#define SOAP_S(Name, F) SOAP_ROW_(Name, String, F, nullptr, nullptr)
#define SOAP_I(Name, F) SOAP_ROW_(Name, Int, F, nullptr, nullptr)
#define SOAP_L(Name, F) SOAP_ROW_(Name, Long, F, nullptr, nullptr)
#define SOAP_D(Name, F) SOAP_ROW_(Name, Double, F, nullptr, nullptr)
#define SOAP_B(Name, F) SOAP_ROW_(Name, Boolean, F, nullptr, nullptr)
#define SOAP_DT(Name, F) SOAP_ROW_(Name, DateTime, F, nullptr, nullptr)
#define SOAP_DEC(Name, F) SOAP_ROW_(Name, Decimal, F, nullptr, nullptr)
#define SOAP_ANY(Name, F) SOAP_ROW_(Name, AnyType, F, nullptr, nullptr)
#define SOAP_E(Name, E, F) SOAP_ROW_(Name, Enumeration, F, &E##_Info, nullptr)
#define SOAP_O(Name, C, F) SOAP_ROW_(Name, Contract, F, &C::kInfo, nullptr)
// No special case is needed in this pass: every class is already complete, so the address of its
// kInfo can be taken before the descriptor is defined.
#define SOAP_OF(Name, C, F) SOAP_O(Name, C, F)
// Item is the name for the list's items, which RegisterTypes registers when it is neither null nor
// empty.
#define SOAP_A(Name, A, F, Item) SOAP_ROW_(Name, Array, F, &A##_Info, Item)
