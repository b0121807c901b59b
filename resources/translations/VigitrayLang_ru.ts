<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AboutClass</name>
    <message>
        <source>About...</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Programm for monitoring &lt;a href=&quot;https://www.nagios.org/&quot;&gt;&lt;span style=&quot; font-weight:700; text-decoration: underline; color:#0000ff;&quot;&gt;Nagios&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Программа для мониторинга &lt;a href=&quot;https://www.nagios.org/&quot;&gt;&lt;span style=&quot; font-weight:700; text-decoration: underline; color:#0000ff;&quot;&gt;Nagios&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Vigitray v </source>
        <translation>Vigitray, версия </translation>
    </message>
    <message>
        <source>Vigitray developers</source>
        <translation>Разработчики Vigitray</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Web page: &lt;a href=&quot;https://vigitray.morrowick.org/&quot;&gt;&lt;span style=&quot; font-weight:700; text-decoration: underline; color:#0000ff;&quot;&gt;vigitray.morrowick.org&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Веб-страница: &lt;a href=&quot;https://vigitray.morrowick.org/&quot;&gt;&lt;span style=&quot; font-weight:700; text-decoration: underline; color:#0000ff;&quot;&gt;vigitray.morrowick.org&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Release date: </source>
        <translation>Дата выпуска: </translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>AcknowledgeDialog</name>
    <message>
        <source>Vigitray: acknowledge problem</source>
        <translation>Vigitray: подтвердить проблему</translation>
    </message>
</context>
<context>
    <name>AcknowledgeDialogClass</name>
    <message>
        <source>Acknowledge problem</source>
        <translation>Подтвердить проблему</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Комментарий:</translation>
    </message>
    <message>
        <source>Sticky acknowledgement (until the object is OK again)</source>
        <translation>Постоянное подтверждение (пока объект не вернётся в норму)</translation>
    </message>
    <message>
        <source>Send notification</source>
        <translation>Отправить уведомление</translation>
    </message>
    <message>
        <source>Persistent comment</source>
        <translation>Сохранять комментарий</translation>
    </message>
</context>
<context>
    <name>AlertmanagerCommand</name>
    <message>
        <source>Alertmanager answered the list of alerts with HTTP %1.</source>
        <translation>Alertmanager ответил на запрос списка оповещений кодом HTTP %1.</translation>
    </message>
    <message>
        <source>Alertmanager no longer lists the alert.</source>
        <translation>Alertmanager больше не показывает это оповещение.</translation>
    </message>
</context>
<context>
    <name>AlertmanagerSource</name>
    <message>
        <source>Alertmanager&apos;s API v2 is not at %1 (HTTP %2): check the address and the API path.</source>
        <translation>API v2 Alertmanager не найден по адресу %1 (HTTP %2): проверьте адрес и путь API.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not a list of Alertmanager&apos;s alerts.</source>
        <translation>Ответ сервера не является списком оповещений Alertmanager.</translation>
    </message>
</context>
<context>
    <name>AnnouncementBurst</name>
    <message numerus="yes">
        <source>%Ln host down</source>
        <translation>
            <numerusform>%Ln хост недоступен</numerusform>
            <numerusform>%Ln хоста недоступны</numerusform>
            <numerusform>%Ln хостов недоступны</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln hosts down</source>
        <translation>
            <numerusform>%Ln хост недоступен</numerusform>
            <numerusform>%Ln хоста недоступны</numerusform>
            <numerusform>%Ln хостов недоступны</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln service problem</source>
        <translation>
            <numerusform>%Ln служба с проблемой</numerusform>
            <numerusform>%Ln службы с проблемами</numerusform>
            <numerusform>%Ln служб с проблемами</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln service problems</source>
        <translation>
            <numerusform>%Ln служба с проблемой</numerusform>
            <numerusform>%Ln службы с проблемами</numerusform>
            <numerusform>%Ln служб с проблемами</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln host up</source>
        <translation>
            <numerusform>%Ln хост снова доступен</numerusform>
            <numerusform>%Ln хоста снова доступны</numerusform>
            <numerusform>%Ln хостов снова доступны</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln hosts up</source>
        <translation>
            <numerusform>%Ln хост снова доступен</numerusform>
            <numerusform>%Ln хоста снова доступны</numerusform>
            <numerusform>%Ln хостов снова доступны</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln service recovered</source>
        <translation>
            <numerusform>%Ln служба восстановлена</numerusform>
            <numerusform>%Ln службы восстановлены</numerusform>
            <numerusform>%Ln служб восстановлены</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln services recovered</source>
        <translation>
            <numerusform>%Ln служба восстановлена</numerusform>
            <numerusform>%Ln службы восстановлены</numerusform>
            <numerusform>%Ln служб восстановлены</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln change of status</source>
        <translation>
            <numerusform>%Ln изменение статуса</numerusform>
            <numerusform>%Ln изменения статуса</numerusform>
            <numerusform>%Ln изменений статуса</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln changes of status</source>
        <translation>
            <numerusform>%Ln изменение статуса</numerusform>
            <numerusform>%Ln изменения статуса</numerusform>
            <numerusform>%Ln изменений статуса</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln got worse</source>
        <translation>
            <numerusform>%Ln ухудшилась</numerusform>
            <numerusform>%Ln ухудшились</numerusform>
            <numerusform>%Ln ухудшились</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>AutostartEntry</name>
    <message>
        <source>Can&apos;t create the folder %1.</source>
        <translation>Не удаётся создать папку %1.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Watches Nagios servers from the system tray and tells you when a host or a service changes state.</source>
        <translation>Следит за серверами Nagios из системного лотка и сообщает, когда меняется состояние узла или службы.</translation>
    </message>
    <message>
        <source>Open the configuration window at start.</source>
        <translation>Открыть окно настройки при запуске.</translation>
    </message>
    <message>
        <source>Unexpected argument: %1</source>
        <translation>Лишний аргумент: %1</translation>
    </message>
    <message>
        <source>Try &quot;vigitray --help&quot; for the options.</source>
        <translation>Список параметров: «vigitray --help».</translation>
    </message>
</context>
<context>
    <name>CommandMenu</name>
    <message>
        <source>Open page</source>
        <translation>Открыть страницу</translation>
    </message>
    <message>
        <source>Acknowledge...</source>
        <translation>Подтвердить...</translation>
    </message>
    <message>
        <source>Schedule downtime...</source>
        <translation>Запланировать простой...</translation>
    </message>
    <message>
        <source>Recheck now</source>
        <translation>Проверить сейчас</translation>
    </message>
</context>
<context>
    <name>CommandSender</name>
    <message>
        <source>The server&apos;s answer is larger than %1 MiB.</source>
        <translation>Ответ сервера больше %1 МиБ.</translation>
    </message>
</context>
<context>
    <name>ConfigurationWindow</name>
    <message>
        <source>Vigitray: warning</source>
        <translation>Vigitray: предупреждение</translation>
    </message>
    <message>
        <source>Server port is not specified and will be installed in the default.</source>
        <translation>Порт сервера не указан, будет использован порт по умолчанию.</translation>
    </message>
    <message>
        <source>Vigitray: configuration error</source>
        <translation>Vigitray: ошибка конфигурации</translation>
    </message>
    <message>
        <source>Start at login could not be changed:
%1</source>
        <translation>Не удалось изменить запуск при входе в систему:
%1</translation>
    </message>
    <message>
        <source>&quot; was already added to the list.</source>
        <translation>» уже есть в списке.</translation>
    </message>
    <message>
        <source>Host with name &quot;</source>
        <translation>Хост «</translation>
    </message>
    <message>
        <source>Service &quot;</source>
        <translation>Сервис «</translation>
    </message>
    <message>
        <source>Vigitray: configuration changed</source>
        <translation>Vigitray: конфигурация изменена</translation>
    </message>
    <message>
        <source>Configuration of profile &apos;</source>
        <translation>Конфигурация профиля &apos;</translation>
    </message>
    <message>
        <source>&apos; was changed. Save changes?</source>
        <translation>&apos; изменена. Сохранить изменения?</translation>
    </message>
    <message>
        <source>Profile name &apos;</source>
        <translation>Профиль с именем &apos;</translation>
    </message>
    <message>
        <source>&apos; is already exist.
Please enter another name.</source>
        <translation>&apos; уже существует.
Введите другое имя.</translation>
    </message>
    <message>
        <source>Enter new profile name</source>
        <translation>Введите имя нового профиля</translation>
    </message>
    <message>
        <source>Vigitray: changing configuration</source>
        <translation>Vigitray: изменение конфигурации</translation>
    </message>
    <message>
        <source>This action will set default configuration for profile &apos;</source>
        <translation>Для профиля &apos;</translation>
    </message>
    <message>
        <source>&apos;. Confirm?</source>
        <translation>&apos; будут установлены настройки по умолчанию. Продолжить?</translation>
    </message>
    <message>
        <source>Enter new name for profile &apos;</source>
        <translation>Введите новое имя профиля &apos;</translation>
    </message>
    <message>
        <source>Can&apos;t find profile with name &apos;</source>
        <translation>Не удалось найти профиль с именем &apos;</translation>
    </message>
    <message>
        <source>&apos; in configuration.</source>
        <translation>&apos; в конфигурации.</translation>
    </message>
    <message>
        <source>Really delete profile &apos;</source>
        <translation>Удалить профиль &apos;</translation>
    </message>
    <message>
        <source>&apos;? This operation can&apos;t be undone.</source>
        <translation>&apos;? Это действие нельзя отменить.</translation>
    </message>
    <message>
        <source>No profiles of Nagios servers found. Please add a profile.</source>
        <translation>Профили серверов Nagios не найдены. Добавьте профиль.</translation>
    </message>
</context>
<context>
    <name>DowntimeDialog</name>
    <message>
        <source>Vigitray: schedule downtime</source>
        <translation>Vigitray: запланировать простой</translation>
    </message>
</context>
<context>
    <name>DowntimeDialogClass</name>
    <message>
        <source>Schedule downtime</source>
        <translation>Запланировать простой</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Комментарий:</translation>
    </message>
    <message>
        <source>From now, for:</source>
        <translation>С этого момента, на:</translation>
    </message>
    <message>
        <source> h</source>
        <translation> ч</translation>
    </message>
    <message>
        <source> min</source>
        <translation> мин</translation>
    </message>
    <message>
        <source>Fixed: the whole time, from now on</source>
        <translation>Фиксированный: всё время, начиная с этого момента</translation>
    </message>
    <message>
        <source>Flexible: for that long once a problem starts within that time</source>
        <translation>Гибкий: на это время, как только в его пределах начнётся проблема</translation>
    </message>
</context>
<context>
    <name>HeldTrayMessages</name>
    <message numerus="yes">
        <source>Vigitray: %n messages</source>
        <translation>
            <numerusform>Vigitray: %n сообщение</numerusform>
            <numerusform>Vigitray: %n сообщения</numerusform>
            <numerusform>Vigitray: %n сообщений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n earlier messages are left out.</source>
        <translation>
            <numerusform>%n более раннее сообщение не показано.</numerusform>
            <numerusform>%n более ранних сообщения не показаны.</numerusform>
            <numerusform>%n более ранних сообщений не показано.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HttpUpdater</name>
    <message>
        <source>Invalid server address or path to update information.</source>
        <translation>Неверный адрес сервера или путь к сведениям об обновлениях.</translation>
    </message>
    <message>
        <source>Can&apos;t parse information about updates location.</source>
        <translation>Не удалось разобрать сведения о том, где взять обновление.</translation>
    </message>
    <message>
        <source>Can&apos;t get information about updates location. Server return HTTP code: </source>
        <translation>Не удалось получить сведения о том, где взять обновление. Сервер вернул код HTTP: </translation>
    </message>
</context>
<context>
    <name>IcingaActions</name>
    <message>
        <source>Icinga refused the API user name or password.</source>
        <translation>Icinga отклонила имя пользователя API или пароль.</translation>
    </message>
    <message>
        <source>The API user lacks the permission %1 in Icinga.</source>
        <translation>У пользователя API нет права %1 в Icinga.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not one of Icinga 2&apos;s API.</source>
        <translation>Ответ сервера не является ответом API Icinga 2.</translation>
    </message>
    <message>
        <source>The server answered with the HTTP error %1.</source>
        <translation>Сервер ответил ошибкой HTTP %1.</translation>
    </message>
    <message>
        <source>Icinga does not know this object.</source>
        <translation>Icinga не знает этого объекта.</translation>
    </message>
    <message>
        <source>Icinga could not carry out the command: %1</source>
        <translation>Icinga не смогла выполнить команду: %1</translation>
    </message>
</context>
<context>
    <name>IcingaServerPage</name>
    <message>
        <source>Vigitray: CA certificate file</source>
        <translation>Vigitray: файл сертификата УЦ</translation>
    </message>
    <message>
        <source>Certificates (*.crt *.pem *.cer);;All files (*)</source>
        <translation>Сертификаты (*.crt *.pem *.cer);;Все файлы (*)</translation>
    </message>
</context>
<context>
    <name>IcingaSource</name>
    <message>
        <source>The Icinga API user may not read the objects: it lacks the permission %1.</source>
        <translation>Пользователю API Icinga нельзя читать объекты: у него нет права %1.</translation>
    </message>
    <message>
        <source>Icinga answers: &quot;%1&quot;</source>
        <translation>Icinga отвечает: «%1»</translation>
    </message>
    <message>
        <source>The answer of Icinga&apos;s objects query could not be read.</source>
        <translation>Не удалось прочитать ответ Icinga на запрос объектов.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not one of Icinga 2&apos;s API.</source>
        <translation>Ответ сервера не является ответом API Icinga 2.</translation>
    </message>
</context>
<context>
    <name>InformationWindow</name>
    <message>
        <source> Name of service:</source>
        <translation> Сервис:</translation>
    </message>
    <message>
        <source> Hostname:</source>
        <translation> Хост:</translation>
    </message>
    <message>
        <source>Vigitray: change of status</source>
        <translation>Vigitray: изменение статуса</translation>
    </message>
</context>
<context>
    <name>InformationWindowClass</name>
    <message>
        <source>InformationWindow</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Name ...</source>
        <translation>Имя ...</translation>
    </message>
    <message>
        <source>hostName</source>
        <translation>hostName</translation>
    </message>
    <message>
        <source> Status:</source>
        <translation> Статус:</translation>
    </message>
    <message>
        <source> Time:</source>
        <translation> Время:</translation>
    </message>
    <message>
        <source>status</source>
        <translation>status</translation>
    </message>
    <message>
        <source>timeEvent</source>
        <translation>timeEvent</translation>
    </message>
    <message>
        <source>Close automatically</source>
        <translation>Закрыть автоматически</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Acknowledge, schedule downtime or recheck now</source>
        <translation>Подтвердить, запланировать простой или проверить сейчас</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Действия</translation>
    </message>
</context>
<context>
    <name>NagiosActions</name>
    <message>
        <source>%1 on %2</source>
        <translation>%1 на %2</translation>
    </message>
    <message>
        <source>The acknowledgement of %1 was sent to Nagios.</source>
        <translation>Подтверждение для %1 отправлено в Nagios.</translation>
    </message>
    <message>
        <source>The downtime of %1 was sent to Nagios.</source>
        <translation>Простой для %1 отправлен в Nagios.</translation>
    </message>
    <message>
        <source>A check of %1 was asked of Nagios.</source>
        <translation>Nagios получил запрос на проверку %1.</translation>
    </message>
    <message>
        <source>Vigitray: command sent</source>
        <translation>Vigitray: команда отправлена</translation>
    </message>
    <message>
        <source>Vigitray: command not carried out</source>
        <translation>Vigitray: команда не выполнена</translation>
    </message>
    <message>
        <source>Nagios refused the command for %1 (profile &apos;%2&apos;):
&quot;%3&quot;</source>
        <translation>Nagios отклонил команду для %1 (профиль &apos;%2&apos;):
&quot;%3&quot;</translation>
    </message>
    <message>
        <source>The command for %1 (profile &apos;%2&apos;) could not be sent:
%3</source>
        <translation>Не удалось отправить команду для %1 (профиль &apos;%2&apos;):
%3</translation>
    </message>
    <message>
        <source>The acknowledgement of %1 was sent to Icinga 2.</source>
        <translation>Подтверждение для %1 отправлено в Icinga 2.</translation>
    </message>
    <message>
        <source>The downtime of %1 was sent to Icinga 2.</source>
        <translation>Простой для %1 отправлен в Icinga 2.</translation>
    </message>
    <message>
        <source>A check of %1 was asked of Icinga 2.</source>
        <translation>Сервер Icinga 2 получил запрос на проверку %1.</translation>
    </message>
    <message>
        <source>Icinga 2 refused the command for %1 (profile &apos;%2&apos;):
&quot;%3&quot;</source>
        <translation>Сервер Icinga 2 отклонил команду для %1 (профиль &apos;%2&apos;):
&quot;%3&quot;</translation>
    </message>
    <message>
        <source>The silence of %1 was sent to Alertmanager.</source>
        <translation>Заглушение %1 отправлено в Alertmanager.</translation>
    </message>
    <message>
        <source>Alertmanager refused the silence for %1 (profile &apos;%2&apos;):
&quot;%3&quot;</source>
        <translation>Alertmanager отклонил заглушение для %1 (профиль &apos;%2&apos;):
&quot;%3&quot;</translation>
    </message>
</context>
<context>
    <name>NagiosCommand</name>
    <message>
        <source>The server&apos;s answer is not a page of Nagios&apos;s cmd.cgi.</source>
        <translation>Ответ сервера не является страницей cmd.cgi Nagios.</translation>
    </message>
    <message>
        <source>The server refused the login name or password.</source>
        <translation>Сервер отклонил имя пользователя или пароль.</translation>
    </message>
    <message>
        <source>The server answered with the HTTP error %1.</source>
        <translation>Сервер ответил ошибкой HTTP %1.</translation>
    </message>
    <message>
        <source>The time on the server&apos;s command form is in a format this program does not know.</source>
        <translation>Время в форме команды сервера записано в неизвестном программе формате.</translation>
    </message>
</context>
<context>
    <name>NagiosJsonSource</name>
    <message>
        <source>Nagios answers: &quot;%1&quot;</source>
        <translation>Nagios отвечает: «%1»</translation>
    </message>
    <message>
        <source>The server&apos;s JSON status could not be read.</source>
        <translation>Не удалось прочитать состояние сервера в формате JSON.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not the JSON status of Nagios (statusjson.cgi).</source>
        <translation>Ответ сервера не является состоянием Nagios в формате JSON (statusjson.cgi).</translation>
    </message>
    <message>
        <source>The server offers no JSON status (statusjson.cgi); the status pages are read instead.</source>
        <translation>Сервер не отдаёт состояние в формате JSON (statusjson.cgi); вместо него читаются страницы состояния.</translation>
    </message>
</context>
<context>
    <name>NagiosPagesSource</name>
    <message>
        <source>Nagios answers: &quot;%1&quot;</source>
        <translation>Nagios отвечает: «%1»</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not a Nagios status page.</source>
        <translation>Ответ сервера не является страницей состояния Nagios.</translation>
    </message>
</context>
<context>
    <name>OverflowWindow</name>
    <message>
        <source>Problems...</source>
        <translation>Проблемы...</translation>
    </message>
    <message>
        <source>Every current problem of every profile in one window</source>
        <translation>Все текущие проблемы всех профилей в одном окне</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Vigitray: more changes of status</source>
        <translation>Vigitray: ещё изменения состояния</translation>
    </message>
    <message numerus="yes">
        <source>%Ln more changes</source>
        <translation>
            <numerusform>ещё %Ln изменение</numerusform>
            <numerusform>ещё %Ln изменения</numerusform>
            <numerusform>ещё %Ln изменений</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProblemsModel</name>
    <message>
        <source>Profile</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Хост</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Сервис</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Handled</source>
        <translation>Обработка</translation>
    </message>
    <message>
        <source>Since</source>
        <translation>С момента</translation>
    </message>
    <message>
        <source>Attempts</source>
        <translation>Попытки</translation>
    </message>
    <message>
        <source>Plugin output</source>
        <translation>Вывод плагина</translation>
    </message>
    <message>
        <source>(soft)</source>
        <translation>(мягкое)</translation>
    </message>
    <message>
        <source>last known</source>
        <translation>последнее известное</translation>
    </message>
    <message>
        <source>last known, %1</source>
        <translation>последнее известное, %1</translation>
    </message>
</context>
<context>
    <name>ProblemsWindow</name>
    <message>
        <source>Vigitray: problems</source>
        <translation>Vigitray: проблемы</translation>
    </message>
    <message>
        <source>Filter: text in any column</source>
        <translation>Фильтр: текст в любом столбце</translation>
    </message>
    <message>
        <source>Open page</source>
        <translation>Открыть страницу</translation>
    </message>
    <message>
        <source>Acknowledge...</source>
        <translation>Подтвердить...</translation>
    </message>
    <message>
        <source>Schedule downtime...</source>
        <translation>Запланировать простой...</translation>
    </message>
    <message>
        <source>Recheck now</source>
        <translation>Проверить сейчас</translation>
    </message>
    <message>
        <source>Shown: %1 of %2</source>
        <translation>Показано: %1 из %2</translation>
    </message>
    <message>
        <source>No answer from profile &apos;%1&apos; since %2: its rows (greyed) are the last known problems.</source>
        <translation>Профиль &apos;%1&apos; не отвечает с %2: его строки (серые) — последние известные проблемы.</translation>
    </message>
</context>
<context>
    <name>ProfileStore</name>
    <message>
        <source>Server &lt;</source>
        <translation>Сервер &lt;</translation>
    </message>
    <message>
        <source>Vigitray: warning</source>
        <translation>Vigitray: предупреждение</translation>
    </message>
    <message>
        <source>Old configuration is found but is incorrect. Please reconfigure programm.</source>
        <translation>Найдена конфигурация прежней версии, но она содержит ошибки. Настройте программу заново.</translation>
    </message>
    <message>
        <source>Passwords can&apos;t be kept in the desktop&apos;s credential store (%1). Passwords you enter are used until Vigitray exits and are never written to disk in the clear.</source>
        <translation>Пароли не удаётся сохранить в хранилище учётных данных рабочего стола (%1). Введённые пароли действуют до выхода из Vigitray и никогда не записываются на диск в открытом виде.</translation>
    </message>
    <message>
        <source>Vigitray: configuration error</source>
        <translation>Vigitray: ошибка конфигурации</translation>
    </message>
</context>
<context>
    <name>RenameProfile</name>
    <message>
        <source>Vigitray: configuration error</source>
        <translation>Vigitray: ошибка конфигурации</translation>
    </message>
    <message>
        <source>Profile name can&apos;t be empty.</source>
        <translation>Имя профиля не может быть пустым.</translation>
    </message>
</context>
<context>
    <name>RenameProfileClass</name>
    <message>
        <source>Enter new profile name...</source>
        <translation>Введите новое имя профиля...</translation>
    </message>
</context>
<context>
    <name>ServerKinds</name>
    <message>
        <source>Alertmanager has nothing to recheck: Prometheus evaluates its rules on its own.</source>
        <translation>Alertmanager нечего перепроверять: Prometheus сам вычисляет свои правила.</translation>
    </message>
</context>
<context>
    <name>ServerSession</name>
    <message>
        <source>HTTP error ocurred: connection is timed out.
Monitoring for this profile is impossible.</source>
        <translation>Ошибка HTTP: истекло время ожидания соединения.
Мониторинг по этому профилю невозможен.</translation>
    </message>
    <message>
        <source>HTTP error ocurred: the server&apos;s page is larger than %1 MiB.
Monitoring for this profile is impossible.</source>
        <translation>Ошибка HTTP: страница сервера больше %1 МиБ.
Мониторинг по этому профилю невозможен.</translation>
    </message>
    <message>
        <source>HTTP error ocurred: server &apos;</source>
        <translation>Ошибка HTTP: сервер &apos;</translation>
    </message>
    <message>
        <source>&apos; return error </source>
        <translation>&apos; вернул ошибку </translation>
    </message>
    <message>
        <source>Monitoring for this profile is impossible.</source>
        <translation>Мониторинг по этому профилю невозможен.</translation>
    </message>
    <message>
        <source>During the execution of the query
an error occurred:
</source>
        <translation>При выполнении запроса
произошла ошибка:
</translation>
    </message>
    <message>
        <source>HTTP error ocurred: unidentified error.
Monitoring for this profile is impossible.</source>
        <translation>Ошибка HTTP: неизвестная ошибка.
Мониторинг по этому профилю невозможен.</translation>
    </message>
    <message>
        <source>HTTP error ocurred: invalid password or username.
Monitoring for this profile is impossible.</source>
        <translation>Ошибка HTTP: неверное имя пользователя или пароль.
Мониторинг по этому профилю невозможен.</translation>
    </message>
    <message>
        <source>Server certificate </source>
        <translation>Сертификат сервера </translation>
    </message>
    <message>
        <source> contains the following errors:
</source>
        <translation> содержит следующие ошибки:
</translation>
    </message>
    <message>
        <source>On the tab &quot;Misc&quot; in configuration window, you can allow SSL certificates which contain errors.
</source>
        <translation>Разрешить SSL-сертификаты с ошибками можно в окне настроек на вкладке «Разное».
</translation>
    </message>
    <message>
        <source>Profile &apos;</source>
        <translation>Профиль &apos;</translation>
    </message>
    <message>
        <source>Connection with the server is established.</source>
        <translation>Соединение с сервером установлено.</translation>
    </message>
    <message>
        <source>Profile &apos;%1&apos; failed: no answer from the server since %2.</source>
        <translation>Профиль «%1» не работает: нет ответа от сервера с %2.</translation>
    </message>
</context>
<context>
    <name>Silences</name>
    <message>
        <source>Alertmanager did not answer.</source>
        <translation>Alertmanager не ответил.</translation>
    </message>
    <message>
        <source>Alertmanager answered the silence with HTTP %1.</source>
        <translation>Alertmanager ответил на заглушение кодом HTTP %1.</translation>
    </message>
</context>
<context>
    <name>SummaryWindow</name>
    <message>
        <source>Profile: %1</source>
        <translation>Профиль: %1</translation>
    </message>
    <message>
        <source>Close automatically</source>
        <translation>Закрыть автоматически</translation>
    </message>
    <message>
        <source>Show the list</source>
        <translation>Показать список</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Problems...</source>
        <translation>Проблемы...</translation>
    </message>
    <message>
        <source>Every current problem of every profile in one window</source>
        <translation>Все текущие проблемы всех профилей в одном окне</translation>
    </message>
</context>
<context>
    <name>Vigitray</name>
    <message>
        <source>
No active profiles found.</source>
        <translation>
Активные профили не найдены.</translation>
    </message>
    <message>
        <source>
Active profiles: </source>
        <translation>
Активных профилей: </translation>
    </message>
    <message>
        <source>
Hosts down count: </source>
        <translation>
Недоступных хостов: </translation>
    </message>
    <message>
        <source>
Problem services: </source>
        <translation>
Проблемных сервисов: </translation>
    </message>
    <message>
        <source>
Data obtained: </source>
        <translation>
Данные получены: </translation>
    </message>
    <message>
        <source>Change status of </source>
        <translation>Изменение статуса </translation>
    </message>
    <message>
        <source>service</source>
        <translation>сервиса</translation>
    </message>
    <message>
        <source>host</source>
        <translation>хоста</translation>
    </message>
    <message>
        <source>Profile &apos;</source>
        <translation>Профиль &apos;</translation>
    </message>
    <message>
        <source>Name: </source>
        <translation>Имя: </translation>
    </message>
    <message>
        <source>Status: </source>
        <translation>Статус: </translation>
    </message>
    <message>
        <source>Down hosts: </source>
        <translation>Недоступные хосты: </translation>
    </message>
    <message>
        <source>Problem services: </source>
        <translation>Проблемные сервисы: </translation>
    </message>
    <message>
        <source>      &lt; monitoring disabled &gt;</source>
        <translation>      &lt; мониторинг отключён &gt;</translation>
    </message>
    <message>
        <source>   &lt; monitoring is impossible &gt;</source>
        <translation>   &lt; мониторинг невозможен &gt;</translation>
    </message>
    <message>
        <source>      &lt; empty &gt;</source>
        <translation>      &lt; пусто &gt;</translation>
    </message>
    <message>
        <source>No active profiles found. Click here to open configuration.</source>
        <translation>Активные профили не найдены. Щёлкните здесь, чтобы открыть настройки.</translation>
    </message>
    <message>
        <source>Vigitray: warning</source>
        <translation>Vigitray: предупреждение</translation>
    </message>
    <message>
        <source>The settings file could not be read. It has been kept as
%1
and the default settings are used instead.</source>
        <translation>Не удалось прочитать файл настроек. Он сохранён как
%1
Вместо него используются настройки по умолчанию.</translation>
    </message>
    <message>
        <source>Default configuration is created but can&apos;t be read.</source>
        <translation>Конфигурация по умолчанию создана, но прочитать её не удаётся.</translation>
    </message>
    <message>
        <source>Vigitray: configuration error.</source>
        <translation>Vigitray: ошибка конфигурации.</translation>
    </message>
    <message>
        <source>No profile configurations can be found. Please configure programm before using.</source>
        <translation>Не найдено ни одного профиля. Настройте программу перед началом работы.</translation>
    </message>
    <message>
        <source>Vigitray: error</source>
        <translation>Vigitray: ошибка</translation>
    </message>
    <message>
        <source>Can&apos;t launch any server profile.</source>
        <translation>Не удалось запустить ни один профиль сервера.</translation>
    </message>
    <message>
        <source>No active profile configurations found.</source>
        <translation>Активные профили не найдены.</translation>
    </message>
    <message>
        <source>Vigitray: information</source>
        <translation>Vigitray: информация</translation>
    </message>
    <message>
        <source>
&quot;Yes&quot; - terminate programm&apos;s execution.
&quot;No&quot; - continue programm&apos;s execution without changing configuration.
&quot;Cancel&quot; - open settings.</source>
        <translation>
«Да» — завершить работу программы.
«Нет» — продолжить работу, не меняя настроек.
«Отмена» — открыть настройки.</translation>
    </message>
    <message>
        <source>&lt;font&gt;New version of programm is available: </source>
        <translation>&lt;font&gt;Доступна новая версия программы: </translation>
    </message>
    <message>
        <source>&lt;br&gt;Current version: </source>
        <translation>&lt;br&gt;Текущая версия: </translation>
    </message>
    <message>
        <source>&lt;br&gt;Click &lt;a href=&apos;</source>
        <translation>&lt;br&gt;Скачать её можно &lt;a href=&apos;</translation>
    </message>
    <message>
        <source>&apos;&gt;here&lt;/a&gt; for download.&lt;/font&gt;</source>
        <translation>&apos;&gt;здесь&lt;/a&gt;.&lt;/font&gt;</translation>
    </message>
    <message>
        <source>You are using the latest stable version of the program.</source>
        <translation>У вас последняя стабильная версия программы.</translation>
    </message>
    <message>
        <source>Can&apos;t get information about latest version: &apos;</source>
        <translation>Не удалось получить сведения о последней версии: &apos;</translation>
    </message>
    <message>
        <source>You can obtain the necessary libraries for work using HTTPS can </source>
        <translation>Библиотеки, необходимые для работы по HTTPS, можно получить </translation>
    </message>
    <message>
        <source>here</source>
        <translation>здесь</translation>
    </message>
    <message>
        <source>.The work using HTTPS is impossible now.</source>
        <translation>. Сейчас работа по HTTPS невозможна.</translation>
    </message>
    <message>
        <source>Profile name can&apos;t be empty.</source>
        <translation>Имя профиля не может быть пустым.</translation>
    </message>
    <message>
        <source>No server address of Nagios found.</source>
        <translation>Не указан адрес сервера Nagios.</translation>
    </message>
    <message>
        <source>Invalid server port number Nagios.</source>
        <translation>Неверный номер порта сервера Nagios.</translation>
    </message>
    <message>
        <source>No request for the status of hosts.</source>
        <translation>Не указан запрос статуса хостов.</translation>
    </message>
    <message>
        <source>No request for the status of services.</source>
        <translation>Не указан запрос статуса сервисов.</translation>
    </message>
    <message>
        <source>Not specified HTTP username.</source>
        <translation>Не указано имя пользователя HTTP.</translation>
    </message>
    <message>
        <source>Not specified HTTP password.</source>
        <translation>Не указан пароль HTTP.</translation>
    </message>
    <message>
        <source>Not a valid regular expression to analyze the status of hosts.</source>
        <translation>Неверное регулярное выражение для разбора статуса хостов.</translation>
    </message>
    <message>
        <source>Not a valid regular expression to analyze the status of services.</source>
        <translation>Неверное регулярное выражение для разбора статуса сервисов.</translation>
    </message>
    <message>
        <source>Not specified no status for the host!</source>
        <translation>Не выбран ни один статус хоста!</translation>
    </message>
    <message>
        <source>Not specified no status for the service!</source>
        <translation>Не выбран ни один статус сервиса!</translation>
    </message>
    <message numerus="yes">
        <source>Incorrect regular expression(s) in the list of hosts: </source>
        <translation>
            <numerusform>В списке хостов %n неверное регулярное выражение: </numerusform>
            <numerusform>В списке хостов %n неверных регулярных выражения: </numerusform>
            <numerusform>В списке хостов %n неверных регулярных выражений: </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Incorrect regular expression(s) in the list of services: </source>
        <translation>
            <numerusform>В списке сервисов %n неверное регулярное выражение: </numerusform>
            <numerusform>В списке сервисов %n неверных регулярных выражения: </numerusform>
            <numerusform>В списке сервисов %n неверных регулярных выражений: </numerusform>
        </translation>
    </message>
    <message>
        <source>&lt;empty name&gt;</source>
        <translation>&lt;пустое имя&gt;</translation>
    </message>
    <message>
        <source>Invalid server port number Nagios: </source>
        <translation>Неверный номер порта сервера Nagios: </translation>
    </message>
    <message numerus="yes">
        <source> (%n handled)</source>
        <translation>
            <numerusform> (%n в работе)</numerusform>
            <numerusform> (%n в работе)</numerusform>
            <numerusform> (%n в работе)</numerusform>
        </translation>
    </message>
    <message>
        <source>acknowledged</source>
        <translation>подтверждена</translation>
    </message>
    <message>
        <source>in downtime</source>
        <translation>в простое</translation>
    </message>
    <message>
        <source>since %1</source>
        <translation>с %1</translation>
    </message>
    <message>
        <source>, soft state, attempt %1 of %2</source>
        <translation>, мягкое состояние, попытка %1 из %2</translation>
    </message>
    <message>
        <source>The CA certificate file cannot be read or holds no PEM certificate.</source>
        <translation>Файл сертификата ЦС не читается или не содержит сертификата PEM.</translation>
    </message>
    <message>
        <source>The address of Icinga Web 2 must be an http or https address.</source>
        <translation>Адрес Icinga Web 2 должен быть адресом http или https.</translation>
    </message>
    <message>
        <source>%1 (was %2)</source>
        <translation>%1 (было %2)</translation>
    </message>
    <message>
        <source>%1: no answer since %2</source>
        <translation>%1: нет ответа с %2</translation>
    </message>
    <message>
        <source>%1: waiting for an answer since %2</source>
        <translation>%1: ожидание ответа с %2</translation>
    </message>
    <message>
        <source> (live)</source>
        <translation> (в реальном времени)</translation>
    </message>
    <message>
        <source> (problems as of %1)</source>
        <translation> (проблемы на %1)</translation>
    </message>
    <message>
        <source>
Data obtained (%1): %2</source>
        <translation>
Данные получены (%1): %2</translation>
    </message>
    <message>
        <source>no answer since %1 — last known problems</source>
        <translation>нет ответа с %1 — последние известные проблемы</translation>
    </message>
    <message>
        <source>No address of the Icinga 2 server found.</source>
        <translation>Не указан адрес сервера Icinga 2.</translation>
    </message>
    <message>
        <source>Invalid port number of the Icinga 2 server.</source>
        <translation>Неверный номер порта сервера Icinga 2.</translation>
    </message>
    <message>
        <source>Invalid port number of the Icinga 2 server: </source>
        <translation>Неверный номер порта сервера Icinga 2: </translation>
    </message>
    <message>
        <source> — no answer since %1</source>
        <translation> — нет ответа с %1</translation>
    </message>
    <message>
        <source>silenced</source>
        <translation>заглушено</translation>
    </message>
    <message>
        <source>inhibited</source>
        <translation>подавлено</translation>
    </message>
</context>
<context>
    <name>VigitrayClass</name>
    <message>
        <source>Vigitray</source>
        <translation>Vigitray</translation>
    </message>
    <message>
        <source>Servers settings</source>
        <translation>Настройки серверов</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Профиль:</translation>
    </message>
    <message>
        <source>enable</source>
        <translation>включён</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Действия</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Адрес сервера:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>99999; </source>
        <translation>99999; </translation>
    </message>
    <message>
        <source>Request period:</source>
        <translation>Период опроса:</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>с</translation>
    </message>
    <message>
        <source>Connect using a secure connection (HTTPS)</source>
        <translation>Защищённое соединение (HTTPS)</translation>
    </message>
    <message>
        <source>Automatically close the message in:</source>
        <translation>Закрывать сообщения автоматически через:</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>Use the following executable directory:</source>
        <translation>Каталог CGI-программ:</translation>
    </message>
    <message>
        <source>Use the following query for host:</source>
        <translation>Запрос статуса хостов:</translation>
    </message>
    <message>
        <source>Use the following query for services:</source>
        <translation>Запрос статуса сервисов:</translation>
    </message>
    <message>
        <source>Use HTTP authentication</source>
        <translation>HTTP-аутентификация</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Пользователь:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Filtering hosts</source>
        <translation>Фильтр хостов</translation>
    </message>
    <message>
        <source>Notify about changes in status of</source>
        <translation>Сообщать об изменении статуса</translation>
    </message>
    <message>
        <source>all hosts except specified</source>
        <translation>всех хостов, кроме указанных</translation>
    </message>
    <message>
        <source>only specified hosts</source>
        <translation>только указанных хостов</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Use regular expressions for filtering hosts information</source>
        <translation>Использовать регулярные выражения в фильтре хостов</translation>
    </message>
    <message>
        <source>Filtering service</source>
        <translation>Фильтр сервисов</translation>
    </message>
    <message>
        <source>all services except specified</source>
        <translation>всех сервисов, кроме указанных</translation>
    </message>
    <message>
        <source>only specified services</source>
        <translation>только указанных сервисов</translation>
    </message>
    <message>
        <source>Use regular expressions for filtering services information</source>
        <translation>Использовать регулярные выражения в фильтре сервисов</translation>
    </message>
    <message>
        <source>Statuses</source>
        <translation>Статусы</translation>
    </message>
    <message>
        <source> Basic Configuration - specify the statuses that need to be notified of</source>
        <translation> Простая настройка: о каких статусах сообщать</translation>
    </message>
    <message>
        <source>Host Status:</source>
        <translation>Статусы хостов:</translation>
    </message>
    <message>
        <source>HOSTDOWN</source>
        <translation>HOSTDOWN</translation>
    </message>
    <message>
        <source>HOSTUNREACHABLE</source>
        <translation>HOSTUNREACHABLE</translation>
    </message>
    <message>
        <source>Service Status:</source>
        <translation>Статусы сервисов:</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <translation>CRITICAL</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WARNING</translation>
    </message>
    <message>
        <source>UNKNOWN</source>
        <translation>UNKNOWN</translation>
    </message>
    <message>
        <source>Advanced Configuration</source>
        <translation>Расширенная настройка</translation>
    </message>
    <message>
        <source>Set up a regular expression to analyze the status of hosts:</source>
        <translation>Регулярное выражение для разбора статуса хостов:</translation>
    </message>
    <message>
        <source>Numbers of coincidences of the regular expression:</source>
        <translation>Номера групп в регулярном выражении:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Статус:</translation>
    </message>
    <message>
        <source>0; </source>
        <translation>0; </translation>
    </message>
    <message>
        <source>Link:</source>
        <translation>Ссылка:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Set up a regular expression to analyze the status of services:</source>
        <translation>Регулярное выражение для разбора статуса сервисов:</translation>
    </message>
    <message>
        <source>Misc</source>
        <translation>Разное</translation>
    </message>
    <message>
        <source>Различные конфигурационные параметры</source>
        <translation>Прочие параметры профиля</translation>
    </message>
    <message>
        <source>Monitoring of hosts</source>
        <translation>Мониторинг хостов</translation>
    </message>
    <message>
        <source>Show message about changing the status of hosts</source>
        <translation>Сообщать об изменении статуса хостов</translation>
    </message>
    <message>
        <source>Monitoring of services</source>
        <translation>Мониторинг сервисов</translation>
    </message>
    <message>
        <source>Show messages about changing the status of services</source>
        <translation>Сообщать об изменении статуса сервисов</translation>
    </message>
    <message>
        <source>Popup messages always on top</source>
        <translation>Всплывающие сообщения поверх всех окон</translation>
    </message>
    <message>
        <source>Use tray instead of the message popups</source>
        <translation>Сообщения в трее вместо всплывающих окон</translation>
    </message>
    <message>
        <source>Open page object when you click on the message tray</source>
        <translation>Открывать страницу объекта по щелчку на сообщении в трее</translation>
    </message>
    <message>
        <source>Icon in system tray flashes on status change</source>
        <translation>Мигать значком в трее при изменении статуса</translation>
    </message>
    <message>
        <source>Disable sounds</source>
        <translation>Без звука</translation>
    </message>
    <message>
        <source> SSL (HTTPS) </source>
        <translation> SSL (HTTPS) </translation>
    </message>
    <message>
        <source>Reject SSL certificates with errors</source>
        <translation>Отклонять SSL-сертификаты с ошибками</translation>
    </message>
    <message>
        <source>Accept certificates with errors</source>
        <translation>Принимать сертификаты с ошибками</translation>
    </message>
    <message>
        <source>General settings</source>
        <translation>Общие настройки</translation>
    </message>
    <message>
        <source>Show the number of problems on the tray icon</source>
        <translation>Показывать число проблем на значке в трее</translation>
    </message>
    <message>
        <source>Avoid the overlapping of popup messages</source>
        <translation>Не допускать наложения всплывающих сообщений</translation>
    </message>
    <message>
        <source>Disable localization</source>
        <translation>Отключить локализацию</translation>
    </message>
    <message>
        <source>Disable auto update</source>
        <translation>Не проверять обновления автоматически</translation>
    </message>
    <message>
        <source> Clicking on the icon in the tray </source>
        <translation> Щелчок по значку в трее </translation>
    </message>
    <message>
        <source>Left button - menu for the hosts and services</source>
        <translation>Левая кнопка — меню хостов и сервисов</translation>
    </message>
    <message>
        <source>Left button - the list of hosts, the middle (wheel) - the list of services</source>
        <translation>Левая кнопка — список хостов, средняя (колесо) — список сервисов</translation>
    </message>
    <message>
        <source>Left button - the list of services, the middle (wheel) - the list of hosts</source>
        <translation>Левая кнопка — список сервисов, средняя (колесо) — список хостов</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>List of down hosts</source>
        <translation>Недоступные хосты</translation>
    </message>
    <message>
        <source>List of problem services</source>
        <translation>Проблемные сервисы</translation>
    </message>
    <message>
        <source>         &lt; empty &gt;</source>
        <translation>         &lt; пусто &gt;</translation>
    </message>
    <message>
        <source>&lt; empty &gt;</source>
        <translation>&lt; пусто &gt;</translation>
    </message>
    <message>
        <source>Close all messages</source>
        <translation>Закрыть все сообщения</translation>
    </message>
    <message>
        <source>&lt; monitoring disabled &gt;</source>
        <translation>&lt; мониторинг отключён &gt;</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>New profile</source>
        <translation>Новый профиль</translation>
    </message>
    <message>
        <source>Create new profile</source>
        <translation>Создать новый профиль</translation>
    </message>
    <message>
        <source>Save profile</source>
        <translation>Сохранить профиль</translation>
    </message>
    <message>
        <source>Save current profile</source>
        <translation>Сохранить текущий профиль</translation>
    </message>
    <message>
        <source>Delete profile</source>
        <translation>Удалить профиль</translation>
    </message>
    <message>
        <source>Delete current profile</source>
        <translation>Удалить текущий профиль</translation>
    </message>
    <message>
        <source>Default settings</source>
        <translation>Настройки по умолчанию</translation>
    </message>
    <message>
        <source>Set default settings for current profile</source>
        <translation>Вернуть текущему профилю настройки по умолчанию</translation>
    </message>
    <message>
        <source>Rename profile</source>
        <translation>Переименовать профиль</translation>
    </message>
    <message>
        <source>Rename current profile</source>
        <translation>Переименовать текущий профиль</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Запускать при входе в систему</translation>
    </message>
    <message>
        <source>Read problems from:</source>
        <translation>Источник данных о проблемах:</translation>
    </message>
    <message>
        <source>The status pages are read with the expressions on the Statuses page. The JSON status of Nagios 4 (statusjson.cgi) also gives the plugin output, since when, and whether a state is soft or hard. Automatic uses the JSON status when the server offers it, the status pages otherwise.</source>
        <translation>Страницы состояния читаются с помощью выражений со страницы «Статусы». Состояние Nagios 4 в формате JSON (statusjson.cgi) даёт также вывод модуля проверки, время начала состояния и признак мягкого или жёсткого состояния. «Автоматически» — JSON, если сервер его отдаёт, иначе страницы состояния.</translation>
    </message>
    <message>
        <source>Status pages</source>
        <translation>Страницы состояния</translation>
    </message>
    <message>
        <source>JSON status (Nagios 4)</source>
        <translation>Состояние в JSON (Nagios 4)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Leave out acknowledged and downtimed problems</source>
        <translation>Не учитывать подтверждённые проблемы и плановые простои</translation>
    </message>
    <message>
        <source>Announce hard states only</source>
        <translation>Объявлять только жёсткие состояния</translation>
    </message>
    <message>
        <source>Problems...</source>
        <translation>Проблемы...</translation>
    </message>
    <message>
        <source>Every current problem of every profile</source>
        <translation>Все текущие проблемы всех профилей</translation>
    </message>
    <message>
        <source>One summary when a poll brings more changes than (0 - never)</source>
        <translation>Одна сводка, когда опрос приносит больше изменений, чем (0 - никогда)</translation>
    </message>
    <message>
        <source>Announce when a problem gets worse</source>
        <translation>Сообщать, когда проблема становится серьёзнее</translation>
    </message>
    <message>
        <source>A problem that moves to a worse state (warning to critical, unreachable to down) is announced like a new one. A move to a milder state is only shown.</source>
        <translation>О проблеме, перешедшей в более тяжёлое состояние (предупреждение в критическое, недостижим в недоступен), сообщается как о новой. Переход в более лёгкое состояние только отображается.</translation>
    </message>
    <message>
        <source>Server type:</source>
        <translation>Тип сервера:</translation>
    </message>
    <message>
        <source>Nagios is read through its CGIs; Icinga 2 through its REST API, always over HTTPS (port 5665 by default), as an API user.</source>
        <translation>Nagios опрашивается через его CGI, Icinga 2 — через REST API, всегда по HTTPS (по умолчанию порт 5665), от имени пользователя API.</translation>
    </message>
    <message>
        <source>CA certificate file:</source>
        <translation>Файл сертификата УЦ:</translation>
    </message>
    <message>
        <source>A PEM file with the CA that signed the server&apos;s certificate (Icinga&apos;s own ca.crt). When certificates with errors are rejected, the server&apos;s certificate must chain to it. Empty: the system&apos;s CAs.</source>
        <translation>Файл PEM с сертификатом УЦ, подписавшего сертификат сервера (собственный ca.crt Icinga). Если сертификаты с ошибками отклоняются, сертификат сервера должен восходить к нему. Пусто: УЦ системы.</translation>
    </message>
    <message>
        <source>The system&apos;s CAs</source>
        <translation>УЦ системы</translation>
    </message>
    <message>
        <source>Choose the CA certificate file</source>
        <translation>Выбрать файл сертификата УЦ</translation>
    </message>
    <message>
        <source>Icinga Web 2 address:</source>
        <translation>Адрес Icinga Web 2:</translation>
    </message>
    <message>
        <source>Optional: the base address of Icinga Web 2, where the pages of hosts and services are opened. Empty: the objects have no page.</source>
        <translation>Необязательно: базовый адрес Icinga Web 2, где открываются страницы узлов и служб. Пусто: у объектов нет страницы.</translation>
    </message>
    <message>
        <source>Problems that somebody has acknowledged on the server, or that are in a scheduled downtime, are neither listed nor counted nor announced.</source>
        <translation>Проблемы, подтверждённые на сервере или находящиеся в плановом простое, не показываются, не учитываются и не объявляются.</translation>
    </message>
    <message>
        <source>With the JSON status of Nagios, and with Icinga 2: a problem that the server is still rechecking (a soft state) is listed, but announced only once its state is hard.</source>
        <translation>При чтении состояния Nagios в JSON и с Icinga 2: проблема, которую сервер ещё перепроверяет (мягкое состояние), показывается в списке, но объявляется только после перехода в жёсткое состояние.</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
</TS>
