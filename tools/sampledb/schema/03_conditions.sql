-- Saved conditions: main rows (faces), content tables of every face, concepts, evaluations, advanced
-- queries (custom reports) and index definitions. No table here repeats a column of sysclece other than
-- 條件編號, because statements join them with sysclece and read the columns by bare name.

CREATE TABLE [dbo].[sysdisher] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [哪一面] [nvarchar] (2) NULL,
    [參數一] [nvarchar] (50) NULL,
    [事件提示所選代號] [nvarchar] (50) NULL,
    [是否含有指定日期] [smallint] NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [主表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysdisher] PRIMARY KEY CLUSTERED ([條件編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa037] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容流水號] [int] NOT NULL,
    [內容編號] [nvarchar] (200) NULL,
    [內容哪一面] [nvarchar] (100) NULL,
    [組合規則] [nvarchar] (2) NULL,
    [說明] [nvarchar] (200) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa037] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容流水號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa033] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [QvMenuId] [nvarchar] (20) NULL,
    [分析類別] [nvarchar] (2) NULL,
    [比較方式] [nvarchar] (20) NULL,
    [比較數值] [nvarchar] (50) NULL,
    [比較單位] [nvarchar] (20) NULL,
    [欄位名稱一] [nvarchar] (100) NULL,
    [欄位名稱二] [nvarchar] (100) NULL,
    [期間種類] [nvarchar] (2) NULL,
    [期間] [nvarchar] (500) NULL,
    [期間數目] [int] NULL,
    [期間計算方式] [nvarchar] (2) NULL,
    [MA1] [int] NULL,
    [MA2] [int] NULL,
    [事件提示所選代號] [nvarchar] (50) NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [設定範圍] [nvarchar] (100) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa033] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa082] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [組合條件內容] [ntext] NULL,
    [組合條件面向] [nvarchar] (2) NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa082] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa035] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [概念編號] [nvarchar] (20) NULL,
    [概念強弱比重(%)] [float] NULL,
    [條件下概念強弱比重總合(%)] [float] NULL,
    [期間種類] [nvarchar] (2) NULL,
    [期間] [nvarchar] (500) NULL,
    [期間數目] [int] NULL,
    [選取前多少名] [nvarchar] (50) NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa035] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa034] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [概念編號] [nvarchar] (20) NULL,
    [期間種類] [nvarchar] (2) NULL,
    [期間] [nvarchar] (500) NULL,
    [期間數目] [int] NULL,
    [前多少名] [nvarchar] (50) NULL,
    [選股樣本方式] [nvarchar] (2) NULL,
    [排序方式] [nvarchar] (10) NULL,
    [期間計算方式] [nvarchar] (2) NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa034] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa031] (
    [概念編號] [nvarchar] (20) NOT NULL,
    [QvMenuId] [nvarchar] (20) NULL,
    [欄位名稱] [nvarchar] (100) NULL,
    [欄位名稱編號] [int] NOT NULL,
    [排序方式] [nvarchar] (10) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa031] PRIMARY KEY CLUSTERED ([概念編號] ASC, [欄位名稱編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa032] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [QvMenuId] [nvarchar] (20) NULL,
    [欄位名稱] [nvarchar] (100) NULL,
    [比較方式] [nvarchar] (20) NULL,
    [比較單位] [nvarchar] (20) NULL,
    [期間種類] [nvarchar] (2) NULL,
    [期間] [nvarchar] (500) NULL,
    [期間數目] [int] NULL,
    [選取前多少名] [nvarchar] (50) NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa032] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa069] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [評鑑編號] [nvarchar] (20) NULL,
    [比較欄位種類] [nvarchar] (10) NULL,
    [比較方式] [nvarchar] (20) NULL,
    [比較數值] [nvarchar] (50) NULL,
    [期間種類] [nvarchar] (2) NULL,
    [期間] [nvarchar] (500) NULL,
    [期間數目] [int] NULL,
    [所屬樣本表] [nvarchar] (20) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa069] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa054] (
    [評鑑編號] [nvarchar] (20) NOT NULL,
    [條件編號] [nvarchar] (30) NOT NULL,
    [條件哪一面] [nvarchar] (2) NULL,
    [內容編號] [int] NOT NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa054] PRIMARY KEY CLUSTERED ([評鑑編號] ASC, [內容編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa083] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa083] PRIMARY KEY CLUSTERED ([條件編號] ASC)
) ON [PRIMARY]
GO

-- Back-test decision settings: one row per decision, keyed like the content tables and cleared by the
-- import confirmation like them. Texts that hold lists or the report are ntext; switches saved from check
-- boxes are smallint (0, 1, 2), yes/no values bit.
CREATE TABLE [dbo].[sysa049] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [內容編號] [int] NOT NULL,
    [操作方式] [nvarchar] (50) NULL,
    [是否設定持股比例] [bit] NULL,
    [作多取樣比例] [nvarchar] (50) NULL,
    [作多持股比例條件編號] [ntext] NULL,
    [作多持股比例條件哪一面] [ntext] NULL,
    [作多符合持股比例] [ntext] NULL,
    [作多不符合持股比例] [ntext] NULL,
    [作空取樣比例] [nvarchar] (50) NULL,
    [作空持股比例條件編號] [ntext] NULL,
    [作空持股比例條件哪一面] [ntext] NULL,
    [作空符合持股比例] [ntext] NULL,
    [作空不符合持股比例] [ntext] NULL,
    [期間起] [nvarchar] (50) NULL,
    [期間迄] [nvarchar] (50) NULL,
    [買賣條件指定天數] [smallint] NULL,
    [是否逐日計算報酬] [bit] NULL,
    [作多是否設定持股上限] [bit] NULL,
    [作多持股上限] [smallint] NULL,
    [作多選股原則] [nvarchar] (50) NULL,
    [作多選股原則排序方式] [nvarchar] (50) NULL,
    [作空是否設定持股上限] [bit] NULL,
    [作空持股上限] [smallint] NULL,
    [作空選股原則] [nvarchar] (50) NULL,
    [作空選股原則排序方式] [nvarchar] (50) NULL,
    [是否設定停利] [smallint] NULL,
    [停利幅度] [float] NULL,
    [是否設定停損] [smallint] NULL,
    [停損幅度] [float] NULL,
    [是否逐日檢查停損停利] [smallint] NULL,
    [目前已下市列入回測] [smallint] NULL,
    [股票樣本] [ntext] NULL,
    [報告內容] [ntext] NULL,
    [是否套用還權後日收盤] [bit] NULL,
    [設定持股比例方式] [nvarchar] (50) NULL,
    [作多是否優先考慮符合條件] [bit] NULL,
    [作空是否優先考慮符合條件] [bit] NULL,
    [作多設定單一個股持股上限值] [smallint] NULL,
    [作空設定單一個股持股上限值] [smallint] NULL,
    [買賣條件計算週期] [nvarchar] (50) NULL,
    [買賣條件計算週期方式] [nvarchar] (50) NULL,
    [買賣條件計算週期選取單位] [ntext] NULL,
    [買賣條件計算週期選取月份天] [nvarchar] (50) NULL,
    [買賣條件非交易日計算規則] [nvarchar] (50) NULL,
    [週轉一次交易成本] [real] NULL,
    [交易手續費] [real] NULL,
    [投資組合的漲幅計算原則] [nvarchar] (50) NULL,
    [買賣價位取用原則] [nvarchar] (50) NULL,
    [是否排除一價到底的股票] [smallint] NULL,
    [是否排除無交易價的股票] [smallint] NULL,
    [作多使用事件編號] [ntext] NULL,
    [作多使用事件哪一面] [ntext] NULL,
    [買進條件編號] [ntext] NULL,
    [買進條件哪一面] [ntext] NULL,
    [賣出條件編號] [ntext] NULL,
    [賣出條件哪一面] [ntext] NULL,
    [作多分析樣本] [ntext] NULL,
    [作多顯示事件設定] [nvarchar] (50) NULL,
    [作多顯示分析樣本設定] [nvarchar] (50) NULL,
    [多空雙向使用的進出策略分離] [smallint] NULL,
    [作空使用事件編號] [ntext] NULL,
    [作空使用事件哪一面] [ntext] NULL,
    [回補條件編號] [ntext] NULL,
    [回補條件哪一面] [ntext] NULL,
    [券空條件編號] [ntext] NULL,
    [券空條件哪一面] [ntext] NULL,
    [作空分析樣本] [ntext] NULL,
    [作空顯示事件設定] [nvarchar] (50) NULL,
    [作空顯示分析樣本設定] [nvarchar] (50) NULL,
    [是否設定個股持有天數] [smallint] NULL,
    [設定個股持有天數方式] [nvarchar] (50) NULL,
    [設定個股持有天數] [nvarchar] (50) NULL,
    [個股持有日曆種類] [nvarchar] (50) NULL,
    [個股持有日曆天數] [nvarchar] (50) NULL,
    [起始金額] [float] NULL,
    [個股權重計算方式] [nvarchar] (50) NULL,
    [個股權重計算欄位] [nvarchar] (50) NULL,
    [買賣條件計算週期_庫存調整] [nvarchar] (50) NULL,
    [買賣條件計算週期方式_庫存調整] [nvarchar] (50) NULL,
    [買賣條件計算週期選取單位_庫存調整] [ntext] NULL,
    [買賣條件計算週期選取月份天_庫存調整] [nvarchar] (50) NULL,
    [買賣條件非交易日計算規則_庫存調整] [nvarchar] (50) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa049] PRIMARY KEY CLUSTERED ([條件編號] ASC, [內容編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa042] (
    [編號] [nvarchar] (20) NOT NULL,
    [QvMenuID] [nvarchar] (20) NULL,
    [ListType] [ntext] NULL,
    [週期編號] [ntext] NULL,
    [MainTable] [ntext] NULL,
    [代號種類] [ntext] NULL,
    [是否轉置] [ntext] NULL,
    [檢視方式] [ntext] NULL,
    [AllFields] [ntext] NULL,
    [AllQvMenuIDs] [ntext] NULL,
    [SelectDate] [ntext] NULL,
    [SelectQvMenuID] [ntext] NULL,
    [SelectDate種類] [ntext] NULL,
    [AllFieldsNO] [ntext] NULL,
    [StockId] [ntext] NULL,
    [自訂欄位公式] [ntext] NULL,
    [自訂欄位where條件] [ntext] NULL,
    [自訂欄位名稱] [ntext] NULL,
    [多期數值處理方式] [ntext] NULL,
    [多欄指定個股] [ntext] NULL,
    [多欄指定個股方式] [ntext] NULL,
    [多欄指定群組名稱] [ntext] NULL,
    [欄位顯示狀態] [ntext] NULL,
    [欄位轉換日期方式] [ntext] NULL,
    [欄位排序方式] [ntext] NULL,
    [欄位採用各期最新] [ntext] NULL,
    [選擇個股或群組方式] [ntext] NULL,
    [所選個股或群組內容備選項目] [ntext] NULL,
    [所選線圖指定顏色] [ntext] NULL,
    [所選線圖指定類型] [ntext] NULL,
    [所選線圖指定樣式] [ntext] NULL,
    [所選線圖指定粗細] [ntext] NULL,
    [所選線圖指定雙軸] [ntext] NULL,
    [所選線圖指定主副軸] [ntext] NULL,
    [所選線圖指定絕對值] [ntext] NULL,
    [所選線圖指定持股比] [ntext] NULL,
    [線圖持股比例設定種類] [ntext] NULL,
    [線圖事件編號] [ntext] NULL,
    [線圖事件哪一面] [ntext] NULL,
    [線圖事件條件不符合持股比例] [ntext] NULL,
    [樣本表系統定義全部代號] [ntext] NULL,
    [單項目比較欄位] [ntext] NULL,
    [單項目比較欄位編號] [ntext] NULL,
    [篩選規則內容] [ntext] NULL,
    [第三索引鍵樣本] [ntext] NULL,
    [一週期一筆] [ntext] NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysa042] PRIMARY KEY CLUSTERED ([編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa043] (
    [欄位編號] [nvarchar] (100) NOT NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysindex] (
    [條件編號] [nvarchar] (20) NOT NULL,
    [股票代號] [ntext] NULL,
    [權重(%)] [ntext] NULL,
    [個股權重計算方式] [nvarchar] (10) NULL,
    [基準日] [nvarchar] (8) NULL,
    [基準日指數初始值] [float] NULL,
    [除權息計算方式] [nvarchar] (10) NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysindex] PRIMARY KEY CLUSTERED ([條件編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO
