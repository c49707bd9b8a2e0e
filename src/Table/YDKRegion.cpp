/*
 * Translates between names and number codes for provinces and disciplines, and lists the cities of
 * each province. A code is simply a position in a table here, so the tables are the only
 * definition of the codes. The province and city tables run in parallel and must keep the same
 * order and length. Lookups by name give -1 when nothing matches, and lookups by code give an
 * empty string.
 */
#include "YDKRegion.h"

namespace {
// The position is the region code: 0 is 河北省 and 33 is 湖北省. Moving or inserting an entry changes
// the meaning of the codes after it, and its city list must move with it.
const char *const Provinces[34] = {
    "河北省",
    "山西省",
    "内蒙古自治区",
    "辽宁省",
    "吉林省",
    "黑龙江省",
    "上海市",
    "江苏省",
    "浙江省",
    "安徽省",
    "福建省",
    "江西省",
    "山东省",
    "河南省",
    "湖南省",
    "广东省",
    "广西壮族自治区",
    "海南省",
    "重庆市",
    "四川省",
    "贵州省",
    "云南省",
    "西藏自治区",
    "陕西省",
    "甘肃省",
    "青海省",
    "宁夏回族自治区",
    "新疆维吾尔自治区",
    "香港特别行政区",
    "澳门特别行政区",
    "台湾省",
    "北京市",
    "天津市",
    "湖北省",
};

// The position is the discipline code, from 0 for 建筑工程 to 6 for 安装工程.
const char *const Disciplines[7] = {"建筑工程", "市政工程", "园林工程", "安全工程", "人防工程", "节能工程", "安装工程"};

// City lists differ in length and carry no count, so each ends with a nullptr. Without it
// provinceCities would read past the end of the array. The number in the array's name is the
// region code it belongs to.
const char *const Cities0[] = {"石家庄市", "唐山市", "秦皇岛市", "邯郸市", "邢台市", "保定市", "张家口市", "承德市",
    "沧州市", "廊坊市", "衡水市", nullptr};
const char *const Cities1[]
    = {"太原市", "大同市", "阳泉市", "长治市", "晋城市", "忻州市", "运城市", "临汾市", "吕梁市", nullptr};
const char *const Cities2[] = {"呼和浩特市", "包头市", "乌海市", "赤峰市", "通辽市", "鄂尔多斯市", "呼伦贝尔市",
    "巴彦淖尔市", "乌兰察布市", "兴安盟", "锡林郭勒盟", "阿拉善盟", nullptr};
const char *const Cities3[] = {"沈阳市", "大连市", "鞍山市", "抚顺市", "本溪市", "丹东市", "锦州市", "葫芦岛市",
    "营口市", "盘锦市", "阜新市", "辽阳市", "铁岭市", "朝阳市", nullptr};
const char *const Cities4[]
    = {"长春市", "吉林市", "四平市", "辽源市", "通化市", "白山市", "松原市", "白城市", "延边朝鲜族自治州", nullptr};
const char *const Cities5[] = {"哈尔滨市", "齐齐哈尔市", "鹤岗市", "双鸭山市", "鸡西市", "大庆市", "伊春市", "牡丹江市",
    "佳木斯市", "七台河市", "黑河市", "绥化市", "大兴安岭地区", nullptr};
// A municipality lists itself as its one city, so code 6 still yields a non-empty list.
const char *const Cities6[] = {"上海市", nullptr};
const char *const Cities7[] = {"南京市", "无锡市", "徐州市", "常州市", "苏州市", "南通市", "连云港市", "淮安市",
    "盐城市", "扬州市", "镇江市", "泰州市", "宿迁市", nullptr};
const char *const Cities8[]
    = {"杭州市", "宁波市", "嘉兴市", "湖州市", "绍兴市", "金华市", "衢州市", "舟山市", "台州市", "丽水市", nullptr};
const char *const Cities9[] = {"合肥市", "芜湖市", "蚌埠市", "淮南市", "马鞍山市", "淮北市", "铜陵市", "安庆市",
    "黄山市", "滁州市", "阜阳市", "宿州市", "巢湖市", "六安市", "亳州市", "池州市", "宣城市", nullptr};
const char *const Cities10[]
    = {"福州市", "厦门市", "莆田市", "三明市", "泉州市", "漳州市", "南平市", "龙岩市", "宁德市", nullptr};
const char *const Cities11[] = {"南昌市", "景德镇市", "萍乡市", "新余市", "九江市", "鹰潭市", "赣州市", "吉安市",
    "宜春市", "抚州市", "上饶市", nullptr};
const char *const Cities12[] = {"济南市", "青岛市", "淄博市", "枣庄市", "东营市", "潍坊市", "威海市", "泰安市",
    "日照市", "济宁市", "莱芜市", "德州市", "临沂市", "聊城市", "滨州市", "菏泽市", nullptr};
const char *const Cities13[] = {"郑州市", "开封市", "洛阳市", "平顶山市", "焦作市", "鹤壁市", "新乡市", "安阳市",
    "濮阳市", "许昌市", "三门峡市", "南阳市", "商丘市", "信阳市", "周口市", "驻马店市", "济源市", nullptr};
const char *const Cities14[] = {"长沙市", "湘潭市", "衡阳市", "岳阳市", "邵阳市", "常德市", "张家界市", "益阳市",
    "郴州市", "永州市", "怀化市", "郴州市", "湘西土家族苗族自治州", nullptr};
const char *const Cities15[]
    = {"广州市", "深圳市", "珠海市", "汕头市", "韶关市", "佛山市", "江门市", "湛江市", "茂名市", "肇庆市", "惠州市",
        "梅州市", "汕尾市", "河源市", "阳江市", "清远市", "东莞市", "中山市", "潮州市", "揭阳市", "云浮市", nullptr};
const char *const Cities16[] = {"南宁市", "柳州市", "桂林市", "梧州市", "北海市", "防城港市", "钦州市", "贵港市",
    "玉林市", "百色市", "贺州市", "河池市", "来宾市", "崇左市", nullptr};
const char *const Cities17[]
    = {"海口市", "三亚市", "五指山市", "琼海市", "儋州市", "文昌市", "万宁市", "东方市", nullptr};
const char *const Cities18[] = {"重庆市", nullptr};
const char *const Cities19[] = {"成都市", "自贡市", "攀枝花市", "泸州市", "德阳市", "绵阳市", "广元市", "遂宁市",
    "内江市", "乐山市", "南充市", "达州市", "眉山市", "雅安市", "巴中市", "资阳市", "阿坝藏族羌族自治州",
    "甘孜藏族自治州", "凉山彝族自治州", nullptr};
const char *const Cities20[] = {"贵阳市", "六盘水市", "遵义市", "安顺市", "铜仁地区", "毕节地区",
    "黔西南布依族苗族自治州", "黔东南苗族侗族自治州", "黔南布衣族苗族自治州", nullptr};
const char *const Cities21[] = {"昆明市", "曲靖市", "玉溪市", "保山市", "昭通市", "丽江市", "思茅地区市", "临沧地区市",
    "文山壮族苗族自治州", "红河哈尼族彝族自治州", "西双版纳傣族自治州", "楚雄彝族自治州", "大理白族自治州",
    "德宏傣族景颇族自治州", "怒江傈僳族自治州", "迪庆藏族自治州", nullptr};
const char *const Cities22[]
    = {"拉萨市", "昌都地区市", "山南地区市", "日喀则地区市", "那曲地区", "阿里地区", "林芝地区", nullptr};
const char *const Cities23[]
    = {"西安市", "铜川市", "宝鸡市", "咸阳市", "渭南市", "延安市", "汉中市", "榆林市", "安康市", "商洛市", nullptr};
const char *const Cities24[] = {"兰州市", "金昌市", "白银市", "天水市", "嘉峪关市", "武威市", "张掖市", "平凉市",
    "酒泉市", "庆阳市", "定西市", "陇南地区", "临夏回族自治州", "甘南藏族自治州", nullptr};
const char *const Cities25[] = {"西宁市", "海东地区", "海北藏族自治州", "黄南藏族自治州", "海南藏族自治州",
    "果洛藏族自治州", "玉树藏族自治州", "海西蒙古族藏族自治州", nullptr};
const char *const Cities26[] = {"银川市", "石嘴山市", "吴忠市", "固原市", nullptr};
const char *const Cities27[] = {"乌鲁木齐市", "克拉玛依市", "吐鲁番地区", "哈密地区", "和田地区", "阿克苏地区",
    "喀什地区", "克孜勒苏柯尔克孜自治州", "巴音郭楞蒙古自治州", "昌吉回族自治州", "波尔塔拉蒙古自治州",
    "伊犁哈萨克自治州", "塔城地区", "阿勒泰地区", "石河子市", "阿拉尔市", "图木舒克市", "五家渠市", nullptr};
// The special administrative regions follow the same pattern, with their own name as the single
// entry.
const char *const Cities28[] = {"香港特别行政区", nullptr};
const char *const Cities29[] = {"澳门特别行政区", nullptr};
const char *const Cities30[] = {"台北市", "高雄市", "基隆市", "台中市", "台南市", "新竹市", "嘉义市", nullptr};
const char *const Cities31[] = {"北京市", nullptr};
const char *const Cities32[] = {"天津市", nullptr};
const char *const Cities33[] = {"武汉市", "黄石市", "襄樊市", "十堰市", "荆州市", "宜昌市", "荆门市", "鄂州市",
    "孝感市", "黄冈市", "咸宁市", "随州市", "恩施市", "利川市", "仙桃市", "潜江市", "天门市", nullptr};
// Indexed by region code, in step with Provinces: entry 14 must be the cities of 湖南省 because that
// name stands at position 14 there.
const char *const *const Cities[34] = {
    Cities0,
    Cities1,
    Cities2,
    Cities3,
    Cities4,
    Cities5,
    Cities6,
    Cities7,
    Cities8,
    Cities9,
    Cities10,
    Cities11,
    Cities12,
    Cities13,
    Cities14,
    Cities15,
    Cities16,
    Cities17,
    Cities18,
    Cities19,
    Cities20,
    Cities21,
    Cities22,
    Cities23,
    Cities24,
    Cities25,
    Cities26,
    Cities27,
    Cities28,
    Cities29,
    Cities30,
    Cities31,
    Cities32,
    Cities33,
};

// Searches from the front and returns the first match. The count must not exceed the length of the
// array, since there is no end marker to stop at in the tables passed here.
int indexIn(const char *const *names, int count, const QString &name)
{
    for (int i = 0; i < count; ++i) {
        // The whole name has to match, apart from letter case: "河北" does not find "河北省". The
        // tables hold narrow strings, which are decoded as UTF-8 for each comparison.
        if (name.compare(QString::fromUtf8(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

int regionCode(const QString &provinceName)
{
    // The count repeats the size of Provinces and has to change together with it.
    return indexIn(Provinces, 34, provinceName);
}

QString regionName(int code)
{
    // The range check lets a failed lookup be passed straight in: -1 gives an empty name instead
    // of reading before the table. Otherwise this reverses regionCode, so 33 gives 湖北省.
    return code >= 0 && code < 34 ? QString::fromUtf8(Provinces[code]) : QString();
}

int disciplineCode(const QString &name)
{
    // Discipline codes start at 0 just as region codes do, so a number alone does not tell which
    // of the two it is.
    return indexIn(Disciplines, 7, name);
}

QString disciplineName(int code)
{
    // Only 0 to 6 name a discipline; -1 from disciplineCode comes back as an empty string.
    return code >= 0 && code < 7 ? QString::fromUtf8(Disciplines[code]) : QString();
}

const QStringList &provinceNames()
{
    // Built once on the first call, and the language makes that initialisation thread-safe.
    // Callers share this one list by reference; a name's index in it equals its region code.
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : Provinces)
            list << QString::fromUtf8(name);
        return list;
    }();
    return names;
}

// Builds a new map on each call and hands it over: the caller owns it and must delete it. Keys are
// the region codes 0 to 33, each with its cities in table order.
QMap<int, QStringList> *provinceCities()
{
    auto *map = new QMap<int, QStringList>;
    for (int code = 0; code < 34; ++code) {
        QStringList cities;
        // Stops at the nullptr that closes each list, so code 26 collects four cities.
        for (const char *const *city = Cities[code]; *city; ++city)
            cities << QString::fromUtf8(*city);
        map->insert(code, cities);
    }
    return map;
}
