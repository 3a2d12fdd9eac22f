-- System tables of the main database: the table catalogue, condition headers and rights, server-side
-- settings, login, usage and background-work tables. Run batch by batch (GO separates batches).

CREATE TABLE [dbo].[sysqan] (
    [編號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [QvMenuId] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [顯示名稱] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [CSViewName] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [TableId] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [系統變數] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [使用變數] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [代號來源表名稱] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [該類日收盤QvMenuID] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [該類日收盤漲幅欄名] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [該類日收盤其他欄位名] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [該類日收盤收盤價欄名] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [代號種類] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [週期編號] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [一週期一筆] [bit] NULL,
    [缺資料以0處理] [bit] NULL,
    [是否顯示] [bit] NULL,
    [是樣本表代碼] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本表] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [索引鍵欄位名稱] [nvarchar] (200) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [指標股] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本設定全部代號時加過濾條件] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本設定全部代號時加過濾指數] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本設定全部代號時加過濾權證] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [系統或匯入表] [nvarchar] (1) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [選單排序] [int] NULL,
    [功能表類別2] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [檢視方式] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [選股分類] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [總覽期間顯示方式] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [隱藏欄位] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [超連結欄位對應] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [各代號最新一期] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [逐格處理欄位] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [只有最新一期] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本表全部代號含下市] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本表系統定義全部代號] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [代號來源表排序準則] [nvarchar] (100) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [自訂表有單項目功能] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [單項檢視特別設定欄位] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [第三索引鍵樣本表] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [表格位置路徑] [nvarchar] (200) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    CONSTRAINT [PK_sysqan] PRIMARY KEY CLUSTERED ([編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysclece] (
    [條件編號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [條件名稱] [nvarchar] (100) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [權限] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [使用者名稱] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [條件更新時間] [nvarchar] (14) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [條件自訂是否顯示] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [條件自訂不顯示之電腦名稱] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [條件解密之電腦名稱] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [條件密碼] [nvarchar] (500) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [粗體] [bit] NULL,
    [文字顏色] [int] NULL,
    [關聯暫存] [smallint] NULL,
    [欄位組別] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [單項目欄位] [nvarchar] (200) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    CONSTRAINT [PK_sysclece] PRIMARY KEY CLUSTERED ([條件編號] ASC, [使用者名稱] ASC, [權限] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysdata] (
    [appname] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [sectionname] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [keyname] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [setting] [nvarchar] (2000) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    CONSTRAINT [PK_sysdata] PRIMARY KEY CLUSTERED ([appname] ASC, [sectionname] ASC, [keyname] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[syslogininfo] (
    [ID] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [PassWord] [nvarchar] (100) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    CONSTRAINT [PK_syslogininfo] PRIMARY KEY CLUSTERED ([ID] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[Clients] (
    [Program] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [UserName] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [UseTime] [datetime] NULL,
    [UseLogoutTime] [datetime] NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[UseTableTime] (
    [ProID] [smallint] NULL,
    [FunctionID] [smallint] NULL,
    [QvMenuID] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [UserName] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysBkCount] (
    [條件編號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [狀態] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [排入時間] [datetime] NULL,
    [已開啟] [smallint] NULL,
    CONSTRAINT [PK_sysBkCount] PRIMARY KEY CLUSTERED ([條件編號] ASC)
) ON [PRIMARY]
GO

-- The stored result of a background computation: a zip holding only "<條件編號>.xlsx".
CREATE TABLE [dbo].[sysVerifySv] (
    [條件編號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [檔案] [varbinary] (max) NULL,
    CONSTRAINT [PK_sysVerifySv] PRIMARY KEY CLUSTERED ([條件編號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[syssieve] (
    [日期] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [設定內容] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [設定結果] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [樣本] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [建立日期] [nvarchar] (14) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysforma] (
    [公式編號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [QvMenuId或編號] [nvarchar] (40) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [公式內容] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [Where條件] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [副表暫存] [smallint] NULL,
    CONSTRAINT [PK_sysforma] PRIMARY KEY CLUSTERED ([公式編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysrecommend] (
    [編號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [內容] [ntext] COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    CONSTRAINT [PK_sysrecommend] PRIMARY KEY CLUSTERED ([編號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysclasub] (
    [QvMenuID] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [次分類中文名稱] [nvarchar] (50) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [次分類代號所屬qvmenuid] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysQ2M] (
    [月份] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [季別] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    CONSTRAINT [PK_sysQ2M] PRIMARY KEY CLUSTERED ([月份] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[syschkinds] (
    [代號] [nvarchar] (2) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    CONSTRAINT [PK_syschkinds] PRIMARY KEY CLUSTERED ([代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysbacktesting] (
    [組別ID] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [能操作方式] [bit] NULL,
    [能設定持股比例] [bit] NULL,
    [能交易成本] [bit] NULL,
    [能個股權重計算] [bit] NULL,
    [能顯示進階設定] [bit] NULL,
    [能改期間] [bit] NULL,
    [能改進階設定] [bit] NULL,
    [能檢查停損利] [bit] NULL,
    [能改計算週期] [bit] NULL,
    [能設定持股上限] [bit] NULL,
    [能改買賣價位取用原則] [bit] NULL,
    [操作方式] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [設定持股比例] [bit] NULL,
    [交易成本] [bit] NULL,
    [個股權重計算方式] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [期間起] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [期間迄] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [買賣條件計算週期] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [買賣價位取用原則] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    [設定持股上限] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NULL,
    CONSTRAINT [PK_sysbacktesting] PRIMARY KEY CLUSTERED ([組別ID] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysdec] (
    [股票代號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [開始買賣日期] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [現金股利(元)] [float] NULL,
    [每仟股減少(股)] [float] NULL,
    [除權參考價] [float] NULL,
    [除息參考價] [float] NULL,
    CONSTRAINT [PK_sysdec] PRIMARY KEY CLUSTERED ([股票代號] ASC, [開始買賣日期] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysStockScore] (
    [日期] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [股票代號] [nvarchar] (20) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL,
    [綜合評分] [float] NULL,
    [成長評分] [float] NULL,
    CONSTRAINT [PK_sysStockScore] PRIMARY KEY CLUSTERED ([日期] ASC, [股票代號] ASC)
) ON [PRIMARY]
GO
