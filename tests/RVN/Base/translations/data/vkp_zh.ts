<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>VKP</name>
    <message>
        <source>Platform engine file %1 does not exist</source>
        <translation>平台引擎文件 %1 不存在</translation>
    </message>
</context>
</TS>
