// Table pass 2 (no include guard): the C++ types. A contract's members become inline accessors over
// the slots of its member table: a getter under the member's name, a setter that stores the value
// and sets the assigned flag, and the stored query <Name>_Specified. SOAP_Q qualifies the unit's
// own types, so that a member may bear the name of its type. The accessors of an array member are
// templates with a defaulted argument: the list code of each array type is then made only in the
// sources that call them, not in every source that includes a proxy's header.
#define SOAP_ENUM(Name, Xml, Ns, ...) \
    enum class Name : int { __VA_ARGS__ }; \
    extern const ::korvel::net::soap::EnumInfo Name##_Info;
#define SOAP_ARRAY(Name, Item, Xml, Ns, ItemXml) \
    using Name = QList<Item*>; \
    extern const ::korvel::net::soap::ArrayInfo Name##_Info;
#define SOAP_ARRAY_ENUM(Name, Item, Xml, Ns, ItemXml) \
    using Name = QList<Item>; \
    extern const ::korvel::net::soap::ArrayInfo Name##_Info;
#define SOAP_ARRAY_SCALAR(Name, CppType, ItemKind, Xml, Ns, ItemXml) \
    using Name = CppType; \
    extern const ::korvel::net::soap::ArrayInfo Name##_Info;
#define SOAP_ALIAS(Name, CppType, BaseKind, Xml, Ns) \
    using Name = CppType; \
    extern const ::korvel::net::soap::AliasInfo Name##_Info;
#define SOAP_CLASS(Cls, Xml, Ns) \
    class Cls : public ::korvel::net::soap::TRemotable { \
    public: \
        static const ::korvel::net::soap::ClassInfo kInfo; \
        Cls() : TRemotable(kInfo) {} \
    protected: \
        explicit Cls(const ::korvel::net::soap::ClassInfo& info) : TRemotable(info) {} \
        static constexpr int kFirst_ = __COUNTER__; \
    public:
#define SOAP_END(Cls, Elem) \
        static constexpr int kCount_ = __COUNTER__ - kFirst_ - 1; \
    }; \
    class Elem : public Cls { \
    public: \
        static const ::korvel::net::soap::ClassInfo kInfo; \
        Elem() : Cls(kInfo) {} \
    };
#define SOAP_END_ALONE(Cls) \
        static constexpr int kCount_ = __COUNTER__ - kFirst_ - 1; \
    };
#define SOAP_MEMBER_(Name, ToValue, ToField, Type, Field) \
    static constexpr int k##Name = __COUNTER__ - kFirst_ - 1; \
    Type Name() const { return ToValue(soap_value(k##Name).Field); } \
    void Set##Name(Type v) { soap_slot(k##Name).Field = ToField(v); soap_mark(k##Name); } \
    bool Name##_Specified() const { return soap_assigned(k##Name); }
#define SOAP_S(Name, F) \
    static constexpr int k##Name = __COUNTER__ - kFirst_ - 1; \
    QString Name() const { return soap_value(k##Name).text; } \
    void Set##Name(const QString& v) { soap_slot(k##Name).text = v; soap_mark(k##Name); } \
    bool Name##_Specified() const { return soap_assigned(k##Name); }
#define SOAP_I(Name, F) SOAP_MEMBER_(Name, int, qint64, int, integer)
#define SOAP_L(Name, F) SOAP_MEMBER_(Name, qint64, qint64, qint64, integer)
#define SOAP_D(Name, F) SOAP_MEMBER_(Name, double, double, double, real)
#define SOAP_B(Name, F) SOAP_MEMBER_(Name, bool, qint64, bool, integer)
#define SOAP_DT(Name, F) SOAP_MEMBER_(Name, , , ::korvel::net::soap::TXSDateTime*, dateTime)
#define SOAP_DEC(Name, F) SOAP_MEMBER_(Name, , , ::korvel::net::soap::TXSDecimal*, decimal)
#define SOAP_E(Name, E, F) SOAP_MEMBER_(Name, static_cast<SOAP_Q E>, qint64, SOAP_Q E, integer)
#define SOAP_O(Name, C, F) SOAP_MEMBER_(Name, static_cast<SOAP_Q C*>, , SOAP_Q C*, object)
// A nested record whose class stands later in the table (see soap_object.h).
#define SOAP_OF(Name, C, F) SOAP_MEMBER_(Name, ::korvel::soap::AsContract<SOAP_Q C>, ::korvel::soap::AsRemotable, SOAP_Q C*, object)
#define SOAP_ANY(Name, F) \
    static constexpr int k##Name = __COUNTER__ - kFirst_ - 1; \
    ::korvel::Variant Name() const { return soap_value(k##Name).any; } \
    void Set##Name(const ::korvel::Variant& v) { soap_slot(k##Name).any = v; soap_mark(k##Name); } \
    bool Name##_Specified() const { return soap_assigned(k##Name); }
#define SOAP_A(Name, A, F, Item) \
    static constexpr int k##Name = __COUNTER__ - kFirst_ - 1; \
    template <class Q_ = void> \
    SOAP_Q A Name() const { return soap_array<typename ::korvel::soap::Lazy<Q_, SOAP_Q A>::type>(k##Name); } \
    template <class Q_ = void> \
    void Set##Name(const SOAP_Q A& v) { soap_set_array<typename ::korvel::soap::Lazy<Q_, SOAP_Q A>::type>(k##Name, v); } \
    bool Name##_Specified() const { return soap_assigned(k##Name); }
